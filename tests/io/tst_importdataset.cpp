/*
 * Runs the worker that imports a dataset from one text file on small fixture files, and compares
 * its log lines and any dataset it announces with exact expected values. The usual test writes its
 * bytes into a shared temporary directory, takes the default parameters, changes what the case
 * needs and hands them to a fresh worker through runWorker(). The WorkerRun that comes back holds
 * the log, the parameter lines, the number of datasets announced and the dataset itself. Log lines
 * are compared as text and in order, so the worker's wording and sequence are fixed here too.
 */
#include "importtesthelpers.h"

#include "basedataset.h"
#include "basematrix.h"
#include "header.h"
#include "importdatasetfromsinglefileworkerclass.h"

#include <QTemporaryDir>
#include <QtTest>

#include <climits>

using Parameters = ImportDatasetFromSingleFileWorkerClass::Parameters;

namespace {

// The defaults of the tests: tab, "double", header 1, first 2, last 2, nature 0, row 0, first 1,
// second 2.
Parameters defaults(const QString &path)
{
    Parameters p;
    p.datasetDataType = QStringLiteral("double");
    p.pathToFile = path;
    p.natureOfFirstLabelInHeader = 0;
    p.lineNumberOfHeader = 1;
    p.lineNumberOfFirstDataLine = 2;
    p.lineNumberOfLastDataLine = 2;
    p.delimiterType = SelectDelimiterBuildingBlockWidget::Tab;
    // The delimiter is the two characters backslash and t, not a tab character; it goes with the
    // type Tab. parameterLines() uses the other form, a real tab given as a custom delimiter.
    p.delimiter = QStringLiteral("\\t");
    p.caseSensitivity = Qt::CaseSensitive;
    // Indexes count tokens from 0. import() overwrites only the index of these pairs and leaves
    // the labels id, s1 and s2, so a row that expects the columns a,c,e shows that labels come
    // from the file's header and not from these texts.
    p.indexAndLabelOfColumnDefiningRowIdentifiers = { 0, QStringLiteral("id") };
    p.indexAndLabelOfColumnDefiningFirstDataColumn = { 1, QStringLiteral("s1") };
    p.indexAndLabelOfColumnDefiningSecondDataColumn = { 2, QStringLiteral("s2") };
    return p;
}

// Rows as "id=v1,v2;id=..." from the stored elements.
QString rowsOf(BaseDataset *dataset)
{
    // Position i picks both the identifier and the matrix row, so the two must be in the same
    // order. A dataset without rows gives an empty string, and duplicate identifiers stay separate
    // entries.
    const QStringList ids = dataset->header(BaseMatrix::row).identifiersAndIndexes(false).first;
    QStringList rows;
    for (int i = 0; i < ids.size(); ++i) {
        QStringList values;
        for (const QVariant &value : dataset->baseMatrix()->vectorOfQVariant(i, BaseMatrix::row))
            values.append(value.toString());
        rows.append(ids.at(i) + QLatin1Char('=') + values.join(QLatin1Char(',')));
    }
    return rows.join(QLatin1Char(';'));
}

// An empty label still leaves its comma, so s1 and an empty label give "s1,". No columns at all
// and one column with an empty label both give an empty string; the column count in summary()
// tells them apart.
QString columnsOf(BaseDataset *dataset)
{
    return dataset->header(BaseMatrix::column)
        .identifiersAndIndexes(false)
        .first.join(QLatin1Char(','));
}

// Puts 1 and a bar before the text, the form in which a warning stands in WorkerRun::lines.
// error() uses 2 and summary() uses 0, so an expected line checks the severity as well as the
// wording.
QString warning(const QString &text)
{
    return QStringLiteral("1|") + text;
}

QString error(const QString &text)
{
    return QStringLiteral("2|") + text;
}

const QString noLineFeed = warning(QStringLiteral(
    "the file holds carriage returns but no line feed: its lines end with a carriage return alone "
    "(classic Mac OS line ends), which is not read as a line end, so they were read as one line; "
    "convert the line ends to line feeds (for example tr '\\r' '\\n' < file.txt > converted.txt, "
    "or save the file again with Unix or Windows line ends) and import the converted file"));

// Builds the two closing log lines of a run that announces a dataset. They come after the
// warnings, so the tables add them at the end of the list; a run that ends in an error has none.
QStringList summary(int rows, int columns)
{
    return { QStringLiteral("0|number of rows: %1").arg(rows),
        QStringLiteral("0|number of columns: %1").arg(columns) };
}

} // namespace

// Qt Test calls the private slots as tests, and a slot whose name ends in _data fills the table
// for its namesake. The slots share only the directory and use different file names in it.
class TestImportDataset : public QObject
{
    Q_OBJECT

private slots:
    void import_data();
    void import();
    void sameAsLineFeedFile_data();
    void sameAsLineFeedFile();
    void parameterLines();
    void unopenableFile();
    void interruptionLeavesNothing();
    void unknownDataType();
    void headerLinePastTheEnd_data();
    void headerLinePastTheEnd();
    void headerLineOfAFileWithoutLineFeeds();

private:
    QTemporaryDir d_dir;
};

// Each row: file, a change of the defaults, then the expected rows, columns and log lines; an
// empty rows text with hasDataset false means no dataset was announced.
void TestImportDataset::import_data()
{
    // The order of these columns is the order of the values streamed into a row, and their types
    // must agree with the QFETCH lines of import(). A bare string literal in a row is stored as a
    // QString, so the file needs an explicit QByteArray.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("nature");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("rowColumn");
    QTest::addColumn<int>("firstColumn");
    QTest::addColumn<int>("secondColumn");
    QTest::addColumn<int>("delimiterType");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<Qt::CaseSensitivity>("cases");
    QTest::addColumn<bool>("hasDataset");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QStringList>("lines");

    const QString d = QStringLiteral("double");
    const QString tab = QStringLiteral("\\t");
    const Qt::CaseSensitivity ci = Qt::CaseInsensitive;
    QTest::newRow("plain") << QByteArray("id\ts1\ts2\ts3\ng1\t1\t2\t3\n") << d << 0 << 2 << 2 << 0
                           << 1 << 2 << 1 << tab << ci << true << "g1=1,2,3"
                           << "s1,s2,s3" << summary(1, 3);
    QTest::newRow("first label over data")
        << QByteArray("s1\ts2\ts3\ng1\t1\t2\t3\n") << d << 1 << 2 << 2 << 0 << 1 << 2 << 1 << tab
        << ci << true << "g1=1,2,3"
        << "s1,s2,s3" << summary(1, 3);
    QTest::newRow("step 2, long line kept")
        << QByteArray("id\ta\tb\tc\td\te\ng1\t1\t2\t3\t4\t5\ng2\t1\t2\t3\t4\t5\t6\n") << d << 0 << 2
        << 3 << 0 << 1 << 3 << 1 << tab << ci << true << "g1=1,3,5;g2=1,3,5"
        << "a,c,e"
        << (QStringList { warning(QStringLiteral("the number of tokens read at line 3 is unequal "
                                                 "to the 6 tokens detected in the header line")) }
               + summary(2, 3));
    QTest::newRow("step 2, short line fails")
        << QByteArray(
               "id\ta\tb\tc\td\te\ng1\t1\t2\t3\t4\t5\ng2\t1\t2\t3\t4\t5\t6\ng3\t1\t2\t3\t4\n")
        << d << 0 << 2 << 4 << 0 << 1 << 3 << 1 << tab << ci << false << ""
        << ""
        << QStringList { warning(QStringLiteral("the number of tokens read at line 3 is unequal "
                                                "to the 6 tokens detected in the header line")),
               warning(QStringLiteral("the number of tokens read at line 4 is unequal to the 6 "
                                      "tokens detected in the header line")),
               error(
                   QStringLiteral("at line number 4 the number of data tokens 2 is unequal to the "
                                  "3 column labels detected in the header line")) };
    // A second data column of -1 means that only the first data column is imported, so s2 and s3
    // are left out.
    QTest::newRow("no second column") << QByteArray("id\ts1\ts2\ts3\ng1\t1\t2\t3\n") << d << 0 << 2
                                      << 2 << 0 << 1 << -1 << 1 << tab << ci << true << "g1=1"
                                      << "s1" << summary(1, 1);

    const QByteArray threeLines("id\ts1\ng1\t1\ng2\t2\n");
    const QString endOfFile
        = warning(QStringLiteral("could not read until last data line requested"));
    QTest::newRow("last beyond the end")
        << threeLines << d << 0 << 2 << 5 << 0 << 1 << -1 << 1 << tab << ci << true << "g1=1;g2=2"
        << "s1" << (QStringList { endOfFile } + summary(2, 1));
    // A last line of -1 reads to the end of the file and logs the same warning as a last line of 5
    // in a file of three lines.
    QTest::newRow("last -1") << threeLines << d << 0 << 2 << -1 << 0 << 1 << -1 << 1 << tab << ci
                             << true << "g1=1;g2=2"
                             << "s1" << (QStringList { endOfFile } + summary(2, 1));
    QTest::newRow("first beyond the end")
        << threeLines << d << 0 << 10 << 12 << 0 << 1 << -1 << 1 << tab << ci << true << ""
        << "s1" << (QStringList { endOfFile } + summary(0, 1));
    // INT_MAX is the largest int, so adding one to such a line number would overflow. The result
    // must equal that of the row above.
    QTest::newRow("huge line numbers") << threeLines << d << 0 << INT_MAX << INT_MAX << 0 << 1 << -1
                                       << 1 << tab << ci << true << ""
                                       << "s1" << (QStringList { endOfFile } + summary(0, 1));
    // The size is given because a QByteArray made from the bare literal would stop at the zero
    // byte: 12 bytes of header, 8 of data, the zero, 4 of junk and the line feed make 26.
    QTest::newRow("zero byte cuts the line")
        << QByteArray("id\ts1\ts2\ts3\ng1\t1\t2\t3\0junk\n", 26) << d << 0 << 2 << 2 << 0 << 1 << 2
        << 1 << tab << ci << true << "g1=1,2,3"
        << "s1,s2,s3" << summary(1, 3);

    // The integer rule of the data model: no silent wrap, the fallback 0 and a named token.
    const auto conversion = [](const char *type, const char *token) {
        return warning(QStringLiteral("at line 2 conversion error(s) to type %1 for the following "
                                      "tokens: \"%2\"")
                           .arg(QLatin1String(type), QLatin1String(token)));
    };
    QTest::newRow("int from text")
        << QByteArray("id\ts1\ng1\tx\n") << "int" << 0 << 2 << 2 << 0 << 1 << -1 << 1 << tab << ci
        << true << "g1=0"
        << "s1" << (QStringList { conversion("int", "x") } + summary(1, 1));
    // 3000000000 is above 2147483647, the largest 32-bit int. Wrapped, it would be -1294967296;
    // the expected cell is 0 with a warning that names the token, and the dataset is still
    // announced.
    QTest::newRow("int overflow") << QByteArray("id\ts1\ng1\t3000000000\n") << "int" << 0 << 2 << 2
                                  << 0 << 1 << -1 << 1 << tab << ci << true << "g1=0"
                                  << "s1"
                                  << (QStringList { conversion("int", "3000000000") }
                                         + summary(1, 1));
    QTest::newRow("short overflow")
        << QByteArray("id\ts1\ng1\t40000\n") << "short" << 0 << 2 << 2 << 0 << 1 << -1 << 1 << tab
        << ci << true << "g1=0"
        << "s1" << (QStringList { conversion("short", "40000") } + summary(1, 1));
    // 256 is one more than an unsigned char holds. The type is chosen as "unsigned char" but the
    // warning calls it uchar, so the two texts differ in this row.
    QTest::newRow("unsigned char overflow")
        << QByteArray("id\ts1\ng1\t256\n") << "unsigned char" << 0 << 2 << 2 << 0 << 1 << -1 << 1
        << tab << ci << true << "g1=0"
        << "s1" << (QStringList { conversion("uchar", "256") } + summary(1, 1));
    QTest::newRow("unsigned char in range")
        << QByteArray("id\ts1\ng1\t200\n") << "unsigned char" << 0 << 2 << 2 << 0 << 1 << -1 << 1
        << tab << ci << true << "g1=200"
        << "s1" << summary(1, 1);
    QTest::newRow("duplicate identifiers")
        << QByteArray("id\ts1\ng1\t1\ng1\t2\n") << d << 0 << 2 << 3 << 0 << 1 << -1 << 1 << tab
        << ci << true << "g1=1;g1=2"
        << "s1" << summary(2, 1);

    QTest::newRow("empty custom delimiter")
        << QByteArray("id\ts1\ng1\t1\n") << d << 0 << 2 << 2 << 0 << 1 << -1 << 0 << "" << ci
        << false << ""
        << "" << QStringList { error(QStringLiteral("custum delimiter is empty")) };
    QTest::newRow("delimiter type outside the list")
        << QByteArray("id\ts1\ng1\t1\n") << d << 0 << 2 << 2 << 0 << 1 << -1 << 9 << "" << ci
        << false << ""
        << "" << QStringList { error(QStringLiteral("no valid delimiter type")) };
    QTest::newRow("custom delimiter, either case")
        << QByteArray("idXs1xs2\ng1x1X2\n") << d << 0 << 2 << 2 << 0 << 1 << 2 << 0 << "x" << ci
        << true << "g1=1,2"
        << "s1,s2" << summary(1, 2);
    // "1X2" stays one token, so the line has one data token for two labels.
    QTest::newRow("custom delimiter, case-sensitive")
        << QByteArray("idxs1xs2\ng1x1X2\n") << d << 0 << 2 << 2 << 0 << 1 << 2 << 0 << "x"
        << Qt::CaseSensitive << false << ""
        << ""
        << QStringList { warning(QStringLiteral("the number of tokens read at line 2 is unequal to "
                                                "the 3 tokens detected in the header line")),
               error(
                   QStringLiteral("at line number 2 the number of data tokens 1 is unequal to the "
                                  "2 column labels detected in the header line")) };
    QTest::newRow("row index after first")
        << QByteArray("id\ts1\ts2\ng1\t1\t2\n") << d << 0 << 2 << 2 << 2 << 1 << -1 << 1 << tab
        << ci << false << ""
        << ""
        << QStringList { error(
               QStringLiteral("invalid column indexes: row identifiers 2, first data "
                              "column 1, second data column -1, for 3 header "
                              "tokens")) };
    QTest::newRow("one-token header")
        << QByteArray("id\ng1\t1\n") << d << 0 << 2 << 2 << 0 << 1 << 2 << 1 << tab << ci << false
        << ""
        << ""
        << QStringList { error(
               QStringLiteral("invalid column indexes: row identifiers 0, first data "
                              "column 1, second data column 2, for 1 header "
                              "tokens")) };
    // No header line to read: refused before the "[DUMMY]" label could make a column of nothing.
    const QString noHeader = error(QStringLiteral("could not read header line 1: the file has 0 lines"));
    QTest::newRow("empty file") << QByteArray() << d << 0 << 2 << 2 << 0 << 1 << 2 << 1 << tab << ci
                                << false << ""
                                << "" << QStringList { noHeader };
    QTest::newRow("empty file, first label over data")
        << QByteArray() << d << 1 << 2 << 2 << 0 << 1 << -1 << 1 << tab << ci << false << ""
        << "" << QStringList { noHeader };

    // Real files.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFs1\ts2\ng1\t1\t2\n") << d << 1 << 2
                                     << 2 << 0 << 1 << 2 << 1 << tab << ci << true << "g1=1,2"
                                     << "s1,s2" << summary(1, 2);
    QTest::newRow("R-style header, nature 0")
        << QByteArray("s1\ts2\ts3\ng1\t1\t2\t3\n") << d << 0 << 2 << 2 << 0 << 1 << 2 << 1 << tab
        << ci << false << ""
        << ""
        << QStringList { warning(QStringLiteral("the number of tokens read at line 2 is unequal to "
                                                "the 3 tokens detected in the header line")),
               error(
                   QStringLiteral("at line number 2 the number of data tokens 3 is unequal to the "
                                  "2 column labels detected in the header line")) };
    // With a single data column only index 1 is taken from the header and from the data lines, so
    // the counts agree and each unequal line costs just a warning. Index 1 holds the label s2 and
    // the values 1 and 4.
    QTest::newRow("R-style header, nature 0, one column")
        << QByteArray("s1\ts2\ts3\ng1\t1\t2\t3\ng2\t4\t5\t6\n") << d << 0 << 2 << 3 << 0 << 1 << -1
        << 1 << tab << ci << true << "g1=1;g2=4"
        << "s2"
        << (QStringList { warning(QStringLiteral("the number of tokens read at line 2 is unequal "
                                                 "to the 3 tokens detected in the header line")),
                warning(QStringLiteral("the number of tokens read at line 3 is unequal to the 3 "
                                       "tokens detected in the header line")) }
               + summary(2, 1));
    QTest::newRow("quotes are kept")
        << QByteArray("id\ts1\n\"g1\"\t\"1.5\"\n") << d << 0 << 2 << 2 << 0 << 1 << -1 << 1 << tab
        << ci << true << "\"g1\"=nan"
        << "s1"
        << (QStringList { warning(QStringLiteral("at line 2 conversion error(s) to type double for "
                                                 "the following tokens: \"\"1.5\"\"")) }
               + summary(1, 1));
    QTest::newRow("empty cell, double")
        << QByteArray("id\ts1\ts2\ng1\t\t2\n") << d << 0 << 2 << 2 << 0 << 1 << 2 << 1 << tab << ci
        << true << "g1=nan,2"
        << "s1,s2"
        << (QStringList { warning(QStringLiteral("at line 2 conversion error(s) to type double for "
                                                 "the following tokens: \"\"")) }
               + summary(1, 2));
    // An empty cell is a valid string and brings no warning, unlike the empty cell of a double
    // column above. The bool row below reads it as false, also without a warning.
    QTest::newRow("empty cell, string") << QByteArray("id\ts1\ts2\ng1\t\tb\n") << "string" << 0 << 2
                                        << 2 << 0 << 1 << 2 << 1 << tab << ci << true << "g1=,b"
                                        << "s1,s2" << summary(1, 2);
    QTest::newRow("empty cell, bool")
        << QByteArray("id\ts1\ts2\ng1\t\ttrue\n") << "bool" << 0 << 2 << 2 << 0 << 1 << 2 << 1
        << tab << ci << true << "g1=false,true"
        << "s1,s2" << summary(1, 2);
    QTest::newRow("trailing tab on every line")
        << QByteArray("id\ts1\t\ng1\t1\t\n") << d << 0 << 2 << 2 << 0 << 1 << 2 << 1 << tab << ci
        << true << "g1=1,nan"
        << "s1,"
        << (QStringList { warning(QStringLiteral("at line 2 conversion error(s) to type double for "
                                                 "the following tokens: \"\"")) }
               + summary(1, 2));
    QTest::newRow("trailing tab on data lines")
        << QByteArray("id\ts1\ng1\t1\t\n") << d << 0 << 2 << 2 << 0 << 1 << 2 << 1 << tab << ci
        << false << ""
        << ""
        << QStringList { error(
               QStringLiteral("invalid column indexes: row identifiers 0, first data "
                              "column 1, second data column 2, for 2 header "
                              "tokens")) };
    // With a step of 1 the empty token after the last tab is a third value for two labels, so the
    // line fails. In the step 2 row that keeps its long line, the surplus token at index 6 fell
    // between the steps.
    QTest::newRow("trailing tab on data lines, step 1")
        << QByteArray("id\ts1\ts2\ng1\t1\t2\t\n") << d << 0 << 2 << 2 << 0 << 1 << 2 << 1 << tab
        << ci << false << ""
        << ""
        << QStringList { warning(QStringLiteral("the number of tokens read at line 2 is unequal to "
                                                "the 3 tokens detected in the header line")),
               error(
                   QStringLiteral("at line number 2 the number of data tokens 3 is unequal to the "
                                  "2 column labels detected in the header line")) };
    QTest::newRow("ends in an empty line")
        << QByteArray("id\ts1\ng1\t1\n\n") << d << 0 << 2 << 3 << 0 << 1 << -1 << 1 << tab << ci
        << false << ""
        << ""
        << QStringList { warning(QStringLiteral("the number of tokens read at line 3 is unequal to "
                                                "the 2 tokens detected in the header line")),
               error(
                   QStringLiteral("at line number 3 the number of data tokens 0 is unequal to the "
                                  "1 column labels detected in the header line")) };
    // The carriage returns are dropped, which joins s1 and g1 into the label s1g1 and makes the
    // whole file the header line. No data line follows, so the dataset has no rows.
    QTest::newRow("carriage returns only")
        << QByteArray("id\ts1\rg1\t1\r") << d << 0 << 2 << -1 << 0 << 1 << -1 << 1 << tab << ci
        << true << ""
        << "s1g1" << (QStringList { noLineFeed, endOfFile } + summary(0, 1));
    // Nine characters, each followed by a zero byte, make 18 bytes; the header line is cut after
    // the i and has one token. The digit 1 is written as \x31 because \0 followed by 1 would be
    // read as one octal escape.
    QTest::newRow("UTF-16 text") << QByteArray("i\0d\0\t\0s\0\n\0g\0\t\0\x31\0\n\0", 18) << d << 0
                                 << 2 << 2 << 0 << 1 << -1 << 1 << tab << ci << false << ""
                                 << ""
                                 << QStringList { error(QStringLiteral(
                                        "invalid column indexes: row identifiers 0, first data "
                                        "column 1, second data column -1, for 1 header "
                                        "tokens")) };
    // A long token is named by its first 200 characters and its length, whatever the type.
    const QByteArray longToken(1000000, 'x');
    const QString longTokenNamed = QLatin1Char('"') + QString(200, QLatin1Char('x')) + QChar(0x2026)
        + QStringLiteral("\" (1000000 characters)");
    QTest::newRow("long token, double")
        << QByteArray("id\ts1\ng1\t" + longToken + "\n") << d << 0 << 2 << 2 << 0 << 1 << -1 << 1
        << tab << ci << true << "g1=nan"
        << "s1"
        << (QStringList { warning(QStringLiteral("at line 2 conversion error(s) to type double for "
                                                 "the following tokens: ")
                + longTokenNamed) }
               + summary(1, 1));
    QTest::newRow("long token, int")
        << QByteArray("id\ts1\ts2\ng1\t" + longToken + "\ty\n") << "int" << 0 << 2 << 2 << 0 << 1
        << 2 << 1 << tab << ci << true << "g1=0,0"
        << "s1,s2"
        << (QStringList { warning(QStringLiteral("at line 2 conversion error(s) to type int for "
                                                 "the following tokens: ")
                + longTokenNamed + QStringLiteral(" \"y\"")) }
               + summary(1, 2));

    // A carriage return inside a line of a file with line feeds is dropped without a warning.
    QTest::newRow("carriage return inside a line")
        << QByteArray("id\ts1\ng1\t1\r5\n") << d << 0 << 2 << 2 << 0 << 1 << -1 << 1 << tab << ci
        << true << "g1=15"
        << "s1" << summary(1, 1);
    // Neither 0xff nor 0xfe can occur in UTF-8. Each becomes one replacement character, the bytes
    // EF BF BD in the expected texts, and the import goes on without a warning.
    QTest::newRow("bytes that are no UTF-8")
        << QByteArray("id\ts\xff\ng\xfe\t1\n") << d << 0 << 2 << 2 << 0 << 1 << -1 << 1 << tab << ci
        << true << QString::fromUtf8("g\xEF\xBF\xBD=1") << QString::fromUtf8("s\xEF\xBF\xBD")
        << summary(1, 1);
}

void TestImportDataset::import()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, type);
    QFETCH(int, nature);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, rowColumn);
    QFETCH(int, firstColumn);
    QFETCH(int, secondColumn);
    QFETCH(int, delimiterType);
    QFETCH(QString, delimiter);
    QFETCH(Qt::CaseSensitivity, cases);
    QFETCH(bool, hasDataset);
    QFETCH(QString, rows);
    QFETCH(QString, columns);
    QFETCH(QStringList, lines);

    Parameters p = defaults(writeFixture(d_dir, QStringLiteral("fixture.txt"), file));
    p.datasetDataType = type;
    p.natureOfFirstLabelInHeader = nature;
    p.lineNumberOfFirstDataLine = first;
    p.lineNumberOfLastDataLine = last;
    p.indexAndLabelOfColumnDefiningRowIdentifiers.first = rowColumn;
    p.indexAndLabelOfColumnDefiningFirstDataColumn.first = firstColumn;
    p.indexAndLabelOfColumnDefiningSecondDataColumn.first = secondColumn;
    p.delimiterType = static_cast<SelectDelimiterBuildingBlockWidget::DelimiterType>(delimiterType);
    // For the tab type the table's delimiter text is replaced by the default one; other types take
    // it as the row gives it, so the empty text reaches the worker with types 0 and 9.
    p.delimiter = delimiterType == 1 ? QStringLiteral("\\t") : delimiter;
    p.caseSensitivity = cases;

    WorkerRun run = runWorker(new ImportDatasetFromSingleFileWorkerClass(nullptr, &p));
    QCOMPARE(run.lines, lines);
    QCOMPARE(run.datasetsAnnounced, hasDataset ? 1 : 0);
    if (hasDataset) {
        QCOMPARE(rowsOf(run.dataset), rows);
        QCOMPARE(columnsOf(run.dataset), columns);
        QCOMPARE(run.dataset->name(), QStringLiteral("New dataset"));
    }
    // The test deletes the announced dataset itself; a comparison that fails above returns before
    // this line.
    delete run.dataset;
}

void TestImportDataset::sameAsLineFeedFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("CRLF with a last line end")
        << QByteArray("id\ts1\ts2\r\ng1\t1\t2\r\ng2\t3\t4\r\n");
    QTest::newRow("CRLF without a last line end")
        << QByteArray("id\ts1\ts2\r\ng1\t1\t2\r\ng2\t3\t4");
    QTest::newRow("LF without a last line end") << QByteArray("id\ts1\ts2\ng1\t1\t2\ng2\t3\t4");
}

// Line ends of any common kind give exactly the result of the plain line-feed file.
void TestImportDataset::sameAsLineFeedFile()
{
    QFETCH(QByteArray, file);
    Parameters p = defaults(writeFixture(d_dir, QStringLiteral("lineends.txt"), file));
    p.lineNumberOfLastDataLine = 3;
    WorkerRun run = runWorker(new ImportDatasetFromSingleFileWorkerClass(nullptr, &p));
    // Only the summary is expected: neither a carriage return before a line feed nor a missing
    // last line end may bring a warning.
    QCOMPARE(run.lines, summary(2, 2));
    QVERIFY(run.dataset);
    QCOMPARE(rowsOf(run.dataset), QStringLiteral("g1=1,2;g2=3,4"));
    QCOMPARE(columnsOf(run.dataset), QStringLiteral("s1,s2"));
    delete run.dataset;
}

// Checks the lines in which the worker repeats its parameters, which WorkerRun keeps apart from
// the log. The custom delimiter type adds an eleventh line, with the delimiter and its case
// sensitivity.
void TestImportDataset::parameterLines()
{
    Parameters p = defaults(writeFixture(d_dir, QStringLiteral("p.txt"), "id\ts1\ng1\t1\n"));
    p.delimiterType = SelectDelimiterBuildingBlockWidget::Custum;
    p.delimiter = QStringLiteral("\t");
    p.indexAndLabelOfColumnDefiningSecondDataColumn = { -1, QString() };
    WorkerRun run = runWorker(new ImportDatasetFromSingleFileWorkerClass(nullptr, &p));
    const QStringList expected { QStringLiteral("import data type: \"double\""),
        QStringLiteral("path to file: \"") + p.pathToFile + QLatin1Char('"'),
        QStringLiteral("first label in header mode: represents column with row identifiers"),
        QStringLiteral("line number of header: 1"),
        QStringLiteral("line number of first data line: 2"),
        QStringLiteral("line number of last data line: 2"),
        QStringLiteral("column defining row identifiers: index 0, label \"id\""),
        QStringLiteral("column defining first data column: index 1, label \"s1\""),
        QStringLiteral("column defining second data column: index -1, label \"\""),
        QStringLiteral("delimiter type: \"custum\""),
        QStringLiteral("custum delimiter \"\t\", case sensitive: true") };
    QCOMPARE(run.parameters, expected);
    QCOMPARE(run.lines, summary(1, 1));
    delete run.dataset;
}

void TestImportDataset::unopenableFile()
{
    Parameters p = defaults(d_dir.filePath(QStringLiteral("missing.txt")));
    WorkerRun run = runWorker(new ImportDatasetFromSingleFileWorkerClass(nullptr, &p));
    QCOMPARE(run.lines,
        QStringList {
            error(QStringLiteral("could not open file \"") + p.pathToFile + QLatin1Char('"')) });
    QCOMPARE(run.datasetsAnnounced, 0);

    // A directory exists but is no file to read.
    p.pathToFile = d_dir.path();
    run = runWorker(new ImportDatasetFromSingleFileWorkerClass(nullptr, &p));
    QCOMPARE(run.datasetsAnnounced, 0);
    QCOMPARE(run.lines.size(), 1);
    QVERIFY(run.lines.first().startsWith(QStringLiteral("2|could not open file ")));
}

// The file and the parameters are good for two rows, g1 and g2. The second argument of runWorker()
// changes the outcome: no log line, not even an error, no summary and no dataset may come out.
void TestImportDataset::interruptionLeavesNothing()
{
    Parameters p = defaults(writeFixture(d_dir, QStringLiteral("i.txt"), "id\ts1\ng1\t1\ng2\t2\n"));
    p.lineNumberOfLastDataLine = 3;
    p.indexAndLabelOfColumnDefiningSecondDataColumn = { -1, QString() };
    WorkerRun run = runWorker(new ImportDatasetFromSingleFileWorkerClass(nullptr, &p), true);
    QCOMPARE(run.lines, QStringList());
    QCOMPARE(run.datasetsAnnounced, 0);
}

void TestImportDataset::unknownDataType()
{
    // The type names are case-sensitive: double is one of them, while Double yields no dataset.
    QVERIFY(!ImportDatasetFromSingleFileWorkerClass::createDataset(QStringLiteral("Double")));
    Parameters p = defaults(writeFixture(d_dir, QStringLiteral("u.txt"), "id\ts1\ng1\t1\n"));
    p.datasetDataType = QStringLiteral("complex");
    WorkerRun run = runWorker(new ImportDatasetFromSingleFileWorkerClass(nullptr, &p));
    // The defaults still name a second data column at index 2, which this two-token header does
    // not have. The one expected error is about the data type, so the type is checked before the
    // column indexes.
    QCOMPARE(run.lines, QStringList { error(QStringLiteral("unknown data type \"complex\"")) });
    // One line fewer than in parameterLines(), because the tab type has no line for a custom
    // delimiter. The parameters are logged even though the run fails.
    QCOMPARE(run.parameters.size(), 10);
    QCOMPARE(run.datasetsAnnounced, 0);
}

// A header line the file does not reach (found by fuzzing: the "[DUMMY]" label then made a
// column of an empty header, and a dataset of no rows was announced).
void TestImportDataset::headerLinePastTheEnd_data()
{
    QTest::addColumn<int>("header");
    QTest::addColumn<int>("nature");
    QTest::addColumn<QString>("line");
    const QString past = QStringLiteral("could not read header line %1: the file has 3 lines");
    QTest::newRow("one past, first label over data") << 4 << 1 << past.arg(4);
    QTest::newRow("far past") << 13 << 0 << past.arg(13);
}

// A header line after the first in a file without line feeds: the file ends at the first line.
void TestImportDataset::headerLineOfAFileWithoutLineFeeds()
{
    Parameters p = defaults(writeFixture(d_dir, QStringLiteral("cr.txt"), "x\ry\rid\ts1\rg1\t1\r"));
    p.lineNumberOfHeader = 3;
    p.lineNumberOfFirstDataLine = 4;
    p.lineNumberOfLastDataLine = 4;
    p.indexAndLabelOfColumnDefiningSecondDataColumn = { -1, QString() };
    WorkerRun run = runWorker(new ImportDatasetFromSingleFileWorkerClass(nullptr, &p));
    QCOMPARE(run.lines,
        (QStringList { noLineFeed,
            error(QStringLiteral("could not read header line 3: the file has 1 lines")) }));
    QCOMPARE(run.datasetsAnnounced, 0);
}

void TestImportDataset::headerLinePastTheEnd()
{
    QFETCH(int, header);
    QFETCH(int, nature);
    QFETCH(QString, line);
    // The last line has no line feed: it still counts.
    Parameters p = defaults(
        writeFixture(d_dir, QStringLiteral("h.txt"), "id\tr2\r\ng1\t7\r\ng2\t-3"));
    p.lineNumberOfHeader = header;
    p.natureOfFirstLabelInHeader = nature;
    p.lineNumberOfFirstDataLine = header + 1;
    p.lineNumberOfLastDataLine = -1;
    p.indexAndLabelOfColumnDefiningSecondDataColumn = { -1, QString() };
    WorkerRun run = runWorker(new ImportDatasetFromSingleFileWorkerClass(nullptr, &p));
    QCOMPARE(run.lines, QStringList { error(line) });
    QCOMPARE(run.datasetsAnnounced, 0);

    // The last line itself is still a header, of a dataset with no rows.
    p.lineNumberOfHeader = 3;
    p.lineNumberOfFirstDataLine = 4;
    run = runWorker(new ImportDatasetFromSingleFileWorkerClass(nullptr, &p));
    QCOMPARE(run.datasetsAnnounced, 1);
    QCOMPARE(rowsOf(run.dataset), QString());
    QCOMPARE(columnsOf(run.dataset), nature ? QStringLiteral("g2") : QStringLiteral("-3"));
    delete run.dataset;
}

// Runs without a GUI application. The .moc file is included because the class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestImportDataset)
#include "tst_importdataset.moc"
