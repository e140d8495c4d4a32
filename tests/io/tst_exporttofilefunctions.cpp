/*
 * Checks the tab-delimited file export against texts worked out by hand and against a plain
 * QTextStream writer. The file tests export small tables into a fresh temporary directory, read
 * the raw bytes back and compare them, once with cells of type double and once with QVariant
 * cells. Two failure tests make the open or the write fail and require the message prefix and the
 * untouched old bytes. The remaining tests skip the file and call appendText directly, holding its
 * output against QVariant::toString for chosen values and for random bit patterns.
 */
#include "exportcelltext.h"
#include "exporttofilefunctions.h"
#include "filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <limits>
#include <random>

// Qt Test calls the private slots in the order declared here. A slot ending in _data fills the
// table for the slot of the same name without the suffix, so the two must be renamed together.
class TestExportToFileFunctions : public QObject
{
    Q_OBJECT

private slots:
    void layoutOfDoubles_data();
    void layoutOfDoubles();
    void variantCellsAreRaw();
    void bytesAreThoseOfATextStream_data();
    void bytesAreThoseOfATextStream();
    void textsOfNumbersAreThoseOfQVariant_data();
    void textsOfNumbersAreThoseOfQVariant();
    void textsOfRandomDoublesAreThoseOfQVariant();
    void failedOpenKeepsOldFile();
    void failedWriteKeepsOldFile();

private:
    static QByteArray readFile(const QString &path);
};

// Opens without the Text flag, so line endings come back as they are on disk. A file that can't be
// opened yields a marker instead of an empty array, so it can't pass for an empty file.
QByteArray TestExportToFileFunctions::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

using Table = QVector<QVector<double>>;

void TestExportToFileFunctions::layoutOfDoubles_data()
{
    QTest::addColumn<QStringList>("columnLabels");
    QTest::addColumn<QStringList>("rowLabels");
    QTest::addColumn<Table>("values");
    QTest::addColumn<QByteArray>("expected");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Without any labels the header line is still written, as a lone line feed.
    QTest::newRow("empty") << QStringList() << QStringList() << Table() << QByteArray("\n");
    // The header starts with a tab because the cell above the row labels is empty. Each value is
    // preceded by a tab, so no line ends in one.
    QTest::newRow("one row") << QStringList { "A", "B" } << QStringList { "r1" }
                             << Table { { 1, 2.5 } } << QByteArray("\tA\tB\nr1\t1\t2.5\n");
    QTest::newRow("columns only") << QStringList { "A" } << QStringList() << Table()
                                  << QByteArray("\tA\n");
    QTest::newRow("rows only") << QStringList() << QStringList { "r1" } << Table { {} }
                               << QByteArray("\nr1\n");
    // Shortest round-trip texts, as QVariant(double).toString() gives them.
    QTest::newRow("special values") << QStringList { "a", "b", "c", "d" } << QStringList { "r" }
                                    << Table { { 0.1, 1e-5, nan, inf } }
                                    << QByteArray("\ta\tb\tc\td\nr\t0.1\t1e-05\tnan\tinf\n");
    // The labels set the size of the output, not the values: one column and two rows are written,
    // and both nines and the whole third row are left out.
    QTest::newRow("extra values ignored")
        << QStringList { "A" } << QStringList { "r1", "r2" } << Table { { 1, 9 }, { -2, 9 }, { 7 } }
        << QByteArray("\tA\nr1\t1\nr2\t-2\n");
}

void TestExportToFileFunctions::layoutOfDoubles()
{
    QFETCH(QStringList, columnLabels);
    QFETCH(QStringList, rowLabels);
    QFETCH(Table, values);
    QFETCH(QByteArray, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    // A successful export must leave the caller's message alone, which an empty starting string
    // could not show.
    QString errorMessage = QStringLiteral("untouched");
    QVERIFY(ExportToFileFunctions::exportToFile_tabDelimited<double>(
        path, columnLabels, rowLabels, values, errorMessage));
    QCOMPARE(errorMessage, QStringLiteral("untouched"));
    QCOMPARE(readFile(path), expected);
}

// Cells go out without quoting, so the tab inside the first cell looks like a separator and four
// cells read as five. An invalid QVariant becomes an empty cell, which is why two tabs follow the
// 3.
void TestExportToFileFunctions::variantCellsAreRaw()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("v.txt"));
    {
        // The inner block closes the file, and so flushes it, before the export replaces it. The
        // old text is longer than the new, so a write without truncation would leave a tail
        // behind.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("a much longer old content that must be replaced entirely\n");
    }
    const QVector<QVector<QVariant>> values { { QStringLiteral("a\tb"), 3, QVariant(), true } };
    QString errorMessage;
    QVERIFY(ExportToFileFunctions::exportToFile_tabDelimited<QVariant>(
        path, { "x", "y", "z", "w" }, { QStringLiteral("r\u00e9") }, values, errorMessage));
    QCOMPARE(readFile(path), QByteArray("\tx\ty\tz\tw\nr\xc3\xa9\ta\tb\t3\t\ttrue\n"));
}

void TestExportToFileFunctions::failedOpenKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Below a regular file nothing can be created, even as root.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    // The path uses a regular file as if it were a directory, so opening must fail whatever the
    // permissions are.
    const QString path = blocker + QStringLiteral("/t.txt");
    QString errorMessage;
    QVERIFY(!ExportToFileFunctions::exportToFile_tabDelimited<double>(
        path, { "A" }, { "r" }, { { 1 } }, errorMessage));
    // Only the part before the reason is compared, because the wording after the colon depends on
    // the system.
    const QString prefix
        = QStringLiteral("could not open file \"") + path + QStringLiteral("\" : ");
    QVERIFY2(errorMessage.startsWith(prefix), qPrintable(errorMessage));
    QCOMPARE(readFile(blocker), QByteArray("keep"));
}

void TestExportToFileFunctions::failedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    const QByteArray old(6000, 'o');
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), qint64(old.size()));
    }
    // 1000 rows of about 8 bytes: below the save file's 16 KiB buffer, so only its last flush
    // meets the 4 KiB limit.
    QStringList rowLabels;
    // A row such as "100", tab, "0.25", line feed takes 9 bytes. All rows and the header come to
    // 8893 bytes, above the limit of 4096 and below one buffer of 16384.
    for (int row = 0; row < 1000; ++row)
        rowLabels << QString::number(row);
    QString errorMessage;
    // Declared outside the block so that the checks run once the limit object is gone.
    bool written = true;
    {
        const FileSizeLimit limit(4096);
        QVERIFY(limit.isSet());
        written = ExportToFileFunctions::exportToFile_tabDelimited<double>(
            path, { "A" }, rowLabels, Table(1000, { 0.25 }), errorMessage);
    }
    QVERIFY(!written);
    const QString prefix
        = QStringLiteral("could not write file \"") + path + QStringLiteral("\" : ");
    QVERIFY2(errorMessage.startsWith(prefix) && errorMessage.size() > prefix.size(),
        qPrintable(errorMessage));
    QCOMPARE(readFile(path), old);
    // Hidden files are listed too, so a temporary file left behind would appear as a second entry.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList("t.txt"));
}

QTEST_GUILESS_MAIN(TestExportToFileFunctions)
namespace {

using VariantTable = QVector<QVector<QVariant>>;

// The layout written the plain way: a QTextStream with its default codec and every cell through
// QVariant::toString.
template <typename T>
QByteArray textStreamBytes(const QStringList &columnLabels, const QStringList &rowLabels,
    const QVector<QVector<T>> &values)
{
    QByteArray bytes;
    QTextStream out(&bytes, QIODevice::WriteOnly);
    for (const QString &label : columnLabels)
        out << '\t' << label;
    // Qt::endl writes a line feed and flushes, so the bytes are the same as with the plain
    // character used for the other rows.
    out << Qt::endl;
    // Both loops run over the labels, so values needs at least as many rows and columns as there
    // are labels.
    for (int r = 0; r < rowLabels.size(); ++r) {
        out << rowLabels.at(r);
        // fromValue returns a QVariant argument as it is instead of nesting it, so the same
        // template serves doubles and variants.
        for (int c = 0; c < columnLabels.size(); ++c)
            out << '\t' << QVariant::fromValue(values.at(r).at(c)).toString();
        out << '\n';
    }
    // The stream buffers its output, so it must be flushed before the array is returned.
    out.flush();
    return bytes;
}

// Numbers start at zero: labels("c", 3) gives c0, c1 and c2.
QStringList labels(const QString &stem, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << stem + QString::number(i);
    return list;
}

// Random bit patterns: every exponent, subnormals, NaN and infinities, both signs of zero.
Table randomTable(int rows, int columns, unsigned seed)
{
    // The standard fixes this generator's output for a given seed, so each run tests the same
    // values.
    std::mt19937_64 generator(seed);
    Table table(rows, QVector<double>(columns));
    for (QVector<double> &row : table)
        for (double &value : row) {
            // Copying the bytes reinterprets the pattern without breaking the aliasing rules a
            // pointer cast would break.
            const quint64 bits = generator();
            std::memcpy(&value, &bits, sizeof value);
        }
    // Random bits would practically never hit a negative zero, so one is placed by hand. The table
    // needs at least one row and one column for this.
    table[0][0] = -0.0;
    return table;
}

} // namespace

void TestExportToFileFunctions::bytesAreThoseOfATextStream_data()
{
    QTest::addColumn<QStringList>("columnLabels");
    QTest::addColumn<QStringList>("rowLabels");
    QTest::addColumn<Table>("values");

    QTest::newRow("random doubles") << labels("c", 7) << labels("r", 40) << randomTable(40, 7, 1);
    QStringList rows = labels("r", 3);
    // The special label sits between two ASCII rows, so the writer has to handle the change in
    // both directions.
    rows[1] = QStringLiteral("\u00e9t\u00e9 \u2603");
    QTest::newRow("non-ASCII row label") << labels("c", 3) << rows << randomTable(3, 3, 2);
    QStringList columns = labels("c", 3);
    columns[2] = QStringLiteral("\u03bc");
    QTest::newRow("non-ASCII column label") << columns << labels("r", 2) << randomTable(2, 3, 3);
    rows[1] = QStringLiteral("a\tb\nc");
    QTest::newRow("tab and line feed in a label") << labels("c", 2) << rows << randomTable(3, 2, 4);
    // More than the megabyte the writer gathers before it writes, and a non-ASCII line after
    // the first write.
    rows = labels("probe", 5000);
    rows[4000] = QStringLiteral("\u00fc");
    // Most of the 60000 cells take over 20 bytes, which makes roughly 1.4 MB. Row 4000 begins at
    // about 1.1 MB, so its label comes after the first write.
    QTest::newRow("several writes") << labels("s", 12) << rows << randomTable(5000, 12, 5);
}

void TestExportToFileFunctions::bytesAreThoseOfATextStream()
{
    QFETCH(QStringList, columnLabels);
    QFETCH(QStringList, rowLabels);
    QFETCH(Table, values);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString errorMessage;
    const QString doublesPath = dir.filePath(QStringLiteral("d.txt"));
    QVERIFY(ExportToFileFunctions::exportToFile_tabDelimited<double>(
        doublesPath, columnLabels, rowLabels, values, errorMessage));
    QCOMPARE(readFile(doublesPath), textStreamBytes(columnLabels, rowLabels, values));

    // The same cells as variants, with a text, an integer and an empty cell among them.
    VariantTable variants(values.size());
    for (int r = 0; r < values.size(); ++r)
        for (double value : qAsConst(values.at(r)))
            variants[r].append(value);
    // These three cells are distinct only because every table in the data has at least two rows
    // and two columns. In a single column the empty cell would overwrite the 12.
    variants[0][0] = QStringLiteral("\u00e4");
    variants.last()[0] = 12;
    variants.last().last() = QVariant();
    const QString variantsPath = dir.filePath(QStringLiteral("v.txt"));
    QVERIFY(ExportToFileFunctions::exportToFile_tabDelimited<QVariant>(
        variantsPath, columnLabels, rowLabels, variants, errorMessage));
    QCOMPARE(readFile(variantsPath), textStreamBytes(columnLabels, rowLabels, variants));
}

// Texts by hand from the shortest digits that read back as each value (python3 repr agrees)
// and the layout Qt gives them.
void TestExportToFileFunctions::textsOfNumbersAreThoseOfQVariant_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "nan";
    QTest::newRow("inf") << infinity << "inf";
    QTest::newRow("-inf") << -infinity << "-inf";
    QTest::newRow("0") << 0.0 << "0";
    // The text form drops the sign of zero, so the value does not survive a round trip exactly.
    QTest::newRow("-0 without sign") << -0.0 << "0";
    QTest::newRow("0.1") << 0.1 << "0.1";
    QTest::newRow("-2.5") << -2.5 << "-2.5";
    QTest::newRow("0.0001 decimal") << 0.0001 << "0.0001";
    QTest::newRow("0.00015 decimal") << 0.00015 << "0.00015";
    QTest::newRow("1e-05 exponent") << 1e-5 << "1e-05";
    // In these rows whole numbers with up to five zeros after their digits stay decimal, as 100000
    // and 1200000 do. 1e6 has six and takes the exponent.
    QTest::newRow("100000 decimal") << 100000.0 << "100000";
    QTest::newRow("1200000 decimal") << 1200000.0 << "1200000";
    QTest::newRow("1e+06 exponent") << 1e6 << "1e+06";
    QTest::newRow("1e21") << 1e21 << "1e+21";
    QTest::newRow("17 digits, five zeros") << 1234567889999999800000.0 << "1234567889999999800000";
    QTest::newRow("1e+100") << 1e100 << "1e+100";
    QTest::newRow("largest") << std::numeric_limits<double>::max() << "1.7976931348623157e+308";
    QTest::newRow("smallest normal") << std::numeric_limits<double>::min()
                                     << "2.2250738585072014e-308";
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min()
                                        << "5e-324";
    QTest::newRow("subnormal") << 1e-320 << "1e-320";
}

void TestExportToFileFunctions::textsOfNumbersAreThoseOfQVariant()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // Starting with a character shows that appendText adds to the string and does not replace it.
    QString written = QStringLiteral("x");
    ExportToFileFunctions::appendText(written, value);
    QCOMPARE(written, QStringLiteral("x") + text);
    // Checks the table itself against Qt, so a changed layout in Qt shows up here and not as an
    // error in appendText.
    QCOMPARE(QVariant(value).toString(), text);
}

// Random bit patterns cover every exponent, subnormals and digit counts; the integers their
// extremes.
void TestExportToFileFunctions::textsOfRandomDoublesAreThoseOfQVariant()
{
    std::mt19937_64 generator(5);
    int mismatches = 0;
    QString firstMismatch;
    for (int i = 0; i < 200000; ++i) {
        const quint64 bits = generator();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        QString written;
        ExportToFileFunctions::appendText(written, value);
        // The counter is raised only when the texts differ, so firstMismatch keeps the first bad
        // text while the count goes on. Checking once after the loop avoids 200000 separate test
        // checks.
        if (written != QVariant(value).toString() && mismatches++ == 0)
            firstMismatch = written;
    }
    QVERIFY2(mismatches == 0, qPrintable(firstMismatch));

    // The auto parameter keeps each argument's exact type, so the call below picks the appendText
    // meant for short, unsigned char and so on.
    const auto check = [](auto value, const QVariant &variant) {
        QString written;
        ExportToFileFunctions::appendText(written, value);
        return written == variant.toString();
    };
    QVERIFY(check(std::numeric_limits<long long>::min(), qlonglong(LLONG_MIN)));
    QVERIFY(check(std::numeric_limits<unsigned long long>::max(), qulonglong(ULLONG_MAX)));
    QVERIFY(check(short(-32768), int(-32768)));
    // An unsigned char must come out as the number 255 and not as a character.
    QVERIFY(check((unsigned char)255, int(255)));
    QVERIFY(check(0u, 0u));
}

#include "tst_exporttofilefunctions.moc"
