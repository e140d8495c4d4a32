/*
 * Checks how texts are quoted for log lines: up to 200 characters are quoted whole, longer ones
 * are cut and followed by their full length. The tables give the quoting functions values around
 * that bound, and later tests send long tokens through the vector, text and variant conversions
 * and through string lists to see the same form in their messages. Paths are the exception and are
 * quoted in full whatever their length.
 */
#include "convertfunctions.h"
#include "logtext.h"

#include <QtTest>

namespace {

const QChar ellipsis(0x2026);

// A long value as a log line quotes it: its first characters, the ellipsis inside the quotes and
// the length after them; written out here rather than built by the code under test.
QString cutForm(const QString &kept, int length)
{
    return QLatin1Char('"') + kept + ellipsis + QStringLiteral("\" (%1 characters)").arg(length);
}

} // namespace

class TestLogText : public QObject
{
    Q_OBJECT

private slots:
    void quoted_data();
    void quoted();
    void conversionErrorsQuoteLongTokensInPart_data();
    void conversionErrorsQuoteLongTokensInPart();
    void listsQuoteLongTextsInPart();
    void pathsStayWhole();
};

void TestLogText::quoted_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // A null string is quoted like an empty one, as two quote characters.
    QTest::newRow("empty") << QString() << QStringLiteral("\"\"");
    QTest::newRow("short") << QStringLiteral("g1") << QStringLiteral("\"g1\"");
    // 200 characters is the longest text that is still quoted whole; the next row, with 201, is
    // the shortest that is cut.
    const QString bound(200, QLatin1Char('a'));
    QTest::newRow("exactly the bound") << bound << QLatin1Char('"') + bound + QLatin1Char('"');
    QTest::newRow("one beyond") << QString(201, QLatin1Char('a'))
                                << cutForm(QString(200, QLatin1Char('a')), 201);
    QTest::newRow("a million") << QString(1000000, QLatin1Char('x'))
                               << cutForm(QString(200, QLatin1Char('x')), 1000000);
    // U+1F600 as a surrogate pair at positions 199 and 200: kept whole or not at all.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    // 199 + 2 + 2 gives 203 characters. A cut after 200 would leave half of the pair, so only the
    // 199 before it are kept.
    const QString a199(199, QLatin1Char('a'));
    // 198 + 2 + 2 gives 202 characters. The pair ends exactly at the bound, so 200 characters are
    // kept, pair included.
    const QString a198(198, QLatin1Char('a'));
    QTest::newRow("pair across the bound")
        << a199 + pair + QStringLiteral("bc") << cutForm(a199, 203);
    QTest::newRow("pair before the bound")
        << a198 + pair + QStringLiteral("bc") << cutForm(a198 + pair, 202);
}

void TestLogText::quoted()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(LogText::quoted(value), expected);
    QString line = QStringLiteral("token ");
    // Appending must keep what the line already holds and add the same text that quoted() returns.
    LogText::appendQuoted(line, value);
    QCOMPARE(line, QStringLiteral("token ") + expected);
    // The length must match the quoted result, quotes and any length note included, for example 4
    // for g1.
    QCOMPARE(LogText::quotedLength(value), expected.size());
}

void TestLogText::conversionErrorsQuoteLongTokensInPart_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("at the bound") << 200;
    QTest::newRow("a million characters") << 1000000;
}

// The warning of a failed conversion names a long token by its start and its length, by every
// road a token takes into it.
void TestLogText::conversionErrorsQuoteLongTokensInPart()
{
    QFETCH(int, length);
    const QString token(length, QLatin1Char('x'));
    const QString named = length > 200 ? cutForm(QString(200, QLatin1Char('x')), length)
                                       : QLatin1Char('"') + token + QLatin1Char('"');

    QString errors;
    // The "7" converts, so it must not be named among the failed tokens.
    ConvertFunctions::convertVector<int, QString>({ token, QStringLiteral("7") }, nullptr, &errors);
    QCOMPARE(errors,
        QStringLiteral("conversion error(s) to type int for the following tokens: ") + named);

    // The split yields references into this string, so it has to outlive the call below. Of its
    // three tokens 3 converts, and the long one and y are reported in order, separated by a space.
    const QString line = QStringLiteral("3,") + token + QStringLiteral(",y");
    bool ok = true;
    ConvertFunctions::textsToDoubles(line.splitRef(QLatin1Char(',')), &ok, &errors);
    QVERIFY(!ok);
    QCOMPARE(errors,
        QStringLiteral("conversion error(s) to type double for the following tokens: ") + named
            + QStringLiteral(" \"y\""));

    // errors still holds the text of the previous call; the full comparison shows that it is
    // replaced, not extended.
    ConvertFunctions::convertVector<float, QVariant>({ QVariant(token) }, nullptr, &errors);
    QCOMPARE(errors,
        QStringLiteral("conversion error(s) to type float for the following tokens: ") + named);
}

void TestLogText::listsQuoteLongTextsInPart()
{
    // At 300 characters this entry is cut on its own, while its short and empty neighbours in the
    // list stay whole.
    const QString longText(300, QLatin1Char('q'));
    const QString expected = QStringLiteral("\"a\", ")
        + cutForm(QString(200, QLatin1Char('q')), 300) + QStringLiteral(", \"\"");
    QCOMPARE(ConvertFunctions::toString(QStringList { "a", longText, "" }), expected);
    QString line = QStringLiteral("tokens: ");
    ConvertFunctions::appendQuoted(line, QStringList { "a", longText, "" });
    QCOMPARE(line, QStringLiteral("tokens: ") + expected);
}

void TestLogText::pathsStayWhole()
{
    const QString path
        = QLatin1Char('/') + QString(300, QLatin1Char('d')) + QStringLiteral("/f.txt");
    QCOMPARE(LogText::quotedPath(path), QLatin1Char('"') + path + QLatin1Char('"'));
}

QTEST_GUILESS_MAIN(TestLogText)
#include "tst_logtext.moc"
