/*
 * Checks that two ways of splitting an import line agree: one returns the tokens as strings, the
 * other as views into the line. Each data row gives a line, a delimiter with its type and case
 * sensitivity, and the tokens worked out by hand. The test first holds the strings against those
 * tokens, then holds the views against the strings, so an error in the views shows up separately
 * from one in the expected tokens.
 */
#include "importlinereader.h"
#include "selectdelimiterbuildingblockwidget.h"

#include <QtTest>

using Delimiter = SelectDelimiterBuildingBlockWidget;

class TestImportLineReader : public QObject
{
    Q_OBJECT

private slots:
    void viewsAreTheSplitTokens_data();
    void viewsAreTheSplitTokens();
};

void TestImportLineReader::viewsAreTheSplitTokens_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("delimiterType");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("caseSensitivity");
    QTest::addColumn<QStringList>("tokens");

    // Tokens by hand: every delimiter cuts, empty tokens stay, runs count once for "\s+".
    const int cs = Qt::CaseSensitive;
    QTest::newRow("tab, empty cells")
        << "g1\t\t2\t" << int(Delimiter::Tab) << "\\t" << cs << QStringList { "g1", "", "2", "" };
    QTest::newRow("tab, empty line")
        << "" << int(Delimiter::Tab) << "\\t" << cs << QStringList { "" };
    QTest::newRow("space") << " a  b" << int(Delimiter::Space) << " " << cs
                           << QStringList { "", "a", "", "b" };
    // The leading tab cuts off an empty token, " \t " between a and b counts as one cut, and the
    // two spaces at the end leave a single empty token.
    QTest::newRow("white space runs") << "\ta \t b  " << int(Delimiter::Whitespace) << "\\s+" << cs
                                      << QStringList { "", "a", "b", "" };
    QTest::newRow("white space, none")
        << "ab" << int(Delimiter::Whitespace) << "\\s+" << cs << QStringList { "ab" };
    // Only the three lower-case x cut; the last two stand side by side at the end and leave two
    // empty tokens.
    QTest::newRow("custom, case sensitive")
        << "1x2X3xx" << int(Delimiter::Custum) << "x" << cs << QStringList { "1", "2X3", "", "" };
    QTest::newRow("custom, either case")
        << "1x2X3" << int(Delimiter::Custum) << "x" << int(Qt::CaseInsensitive)
        << QStringList { "1", "2", "3" };
    // The single colon in "b:c" is no delimiter here.
    QTest::newRow("custom, two characters")
        << "a::b:c" << int(Delimiter::Custum) << "::" << cs << QStringList { "a", "b:c" };
}

void TestImportLineReader::viewsAreTheSplitTokens()
{
    QFETCH(QString, line);
    QFETCH(int, delimiterType);
    QFETCH(QString, delimiter);
    QFETCH(int, caseSensitivity);
    QFETCH(QStringList, tokens);
    const auto sensitivity = Qt::CaseSensitivity(caseSensitivity);

    const QStringList split
        = ImportLineReader::splitLine(line, delimiterType, delimiter, sensitivity);
    QCOMPARE(split, tokens);
    // A QStringRef points into the string it was made from, so line has to outlive the views.
    const QVector<QStringRef> views
        = ImportLineReader::splitLineIntoViews(line, delimiterType, delimiter, sensitivity);
    // Equal sizes keep split.at(i) in range in the loop below.
    QCOMPARE(views.size(), split.size());
    for (int i = 0; i < views.size(); ++i) {
        const QString token = views.at(i).toString();
        QCOMPARE(token, split.at(i));
        // A null token would be written differently into a record.
        QCOMPARE(token.isNull(), split.at(i).isNull());
    }
}

QTEST_MAIN(TestImportLineReader)
#include "tst_importlinereader.moc"
