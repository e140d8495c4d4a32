/*
 * Runs the split, modify, replace and deduplicate workers on small in-memory datasets and checks
 * what they do to identifiers, annotations, log and change signals. A test builds a dataset, fills
 * the worker's Parameters record and hands a new worker to runRecorded, which returns a
 * RecordedRun with the log lines, brackets, progress and result items. The workers edit the
 * dataset in place, so a test compares both that dataset and the recorded run. Split, modify and
 * replace mostly go through runOnAllRows, while the deduplication tests fill the record
 * themselves. Where a test runs two workers in a row, the second starts from the identifiers the
 * first one left.
 */
#include "identifiertesthelpers.h"

#include "deduplicateidentifiersworkerclass.h"
#include "modifyidentifiersbasedonregexpworkerclass.h"
#include "replaceidentifiersworkerclass.h"
#include "splitidentifiersworkerclass.h"
#include "tableresultitem.h"

#include <QtTest>

using namespace IdentifierTests;
using Delimiter = SelectDelimiterBuildingBlockWidget;

namespace {

// One row per identifier, each annotated with "sym" = "s<row>", all chosen.
QSharedPointer<BaseDataset> annotatedRows(const QStringList &identifiers)
{
    QSharedPointer<BaseDataset> dataset = rowDataset(identifiers);
    // Annotations are keyed by identifier text, not by row number, so callers pass distinct
    // identifiers: "A|B" and "C|D" get s0 and s1.
    for (int i = 0; i < identifiers.size(); ++i)
        dataset->annotations(BaseMatrix::row)
            .appendValue(identifiers.at(i), QStringLiteral("sym"), QStringLiteral("s%1").arg(i));
    return dataset;
}

// Worker is named by the caller and Parameters is deduced. The record is taken by value, so the
// three common fields are filled in on a copy; the worker gets the address of that copy, which
// stays valid until runRecorded has returned.
template <typename Worker, typename Parameters>
RecordedRun runOnAllRows(Parameters parameters, const QSharedPointer<BaseDataset> &dataset)
{
    parameters.baseDataset = dataset;
    parameters.orientation = BaseMatrix::row;
    // With false, deselected rows are taken as well, so the worker sees the whole dimension
    // whatever the selection status.
    parameters.identifiersAndIndexes
        = dataset->header(BaseMatrix::row).identifiersAndIndexes(false);
    return runRecorded(new Worker(nullptr, &parameters));
}

// Fills just the fields specific to splitting; runOnAllRows adds dataset, orientation and indexes.
// The kind is a plain int so that a data row can carry it, including a number such as 6 that the
// worker has to refuse.
SplitIdentifiersWorkerClass::Parameters split(
    int kind, const QString &delimiter, Qt::CaseSensitivity caseSensitivity, int part)
{
    SplitIdentifiersWorkerClass::Parameters parameters;
    parameters.delimiterType = Delimiter::DelimiterType(kind);
    parameters.delimiter = delimiter;
    parameters.caseSensitivity = caseSensitivity;
    parameters.numberOfTokenToKeep = part;
    return parameters;
}

ModifyIdentifiersBasedOnRegExpWorkerClass::Parameters modify(const QString &pattern,
    QRegExp::PatternSyntax syntax, Qt::CaseSensitivity caseSensitivity, const QString &replacement)
{
    ModifyIdentifiersBasedOnRegExpWorkerClass::Parameters parameters;
    // QRegExp takes the case sensitivity before the syntax, the reverse of this helper's own
    // parameter order.
    parameters.regExp = QRegExp(pattern, caseSensitivity, syntax);
    parameters.stringToReplaceWith = replacement;
    return parameters;
}

// The table's rows as "<identifier>|<mapped indexes>|<index kept>", sorted: the hash decides
// their order.
QStringList logRows(const TableResultItem &table)
{
    QStringList rows;
    for (const QVector<QVariant> &row : table.data()) {
        QStringList cells;
        for (const QVariant &cell : row)
            cells.append(cell.toString());
        // A group "A" found at 2, 5 and 9 with 2 kept reads A|"2", "5", "9"|2. The middle cell is
        // already one quoted list, so the bar separates exactly the three columns.
        rows.append(cells.join(QLatin1Char('|')));
    }
    rows.sort();
    return rows;
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// of its own: it supplies the rows for the slot whose name it extends, which then runs once per
// row.
class TestIdentifierCommands : public QObject
{
    Q_OBJECT

private slots:
    void splitIdentifier_data();
    void splitIdentifier();
    void splitLogLines();
    void splitRefusesAnUnusableDelimiter_data();
    void splitRefusesAnUnusableDelimiter();
    void modifyIdentifier_data();
    void modifyIdentifier();
    void modifyLogLinesAndInvalidPattern();
    void modifyColumns();
    void replaceWithLabelValues();
    void replaceLogLinesAndNoLabel();
    void deduplicate_data();
    void deduplicate();
    void deduplicateRandomKeepsOne();
    void deduplicateStoppedDuringDetection();
    void randomPosition_data();
    void randomPosition();
};

// Parts count from 1, so "A|B|C" with part 2 gives "B". When the part asked for does not exist,
// the expected result is the unchanged identifier together with a warning. Kind 0 is the custom
// delimiter, 1 the tab and 5 white space.
void TestIdentifierCommands::splitIdentifier_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<int>("part");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("warned");

    QTest::newRow("middle part") << "A|B|C" << 0 << "|" << true << 2 << "B" << false;
    // Empty parts are kept: "A||C" splits into "A", "" and "C", so part 2 is the empty text and
    // not "C". That counts as a part found, hence no warning.
    QTest::newRow("empty parts count") << "A||C" << 0 << "|" << true << 2 << "" << false;
    QTest::newRow("leading delimiter") << "|A" << 0 << "|" << true << 1 << "" << false;
    QTest::newRow("too few parts") << "A|B" << 0 << "|" << true << 3 << "A|B" << true;
    // Ignoring case, "1X2x3" splits at both letters into 1, 2 and 3. In the next row only the
    // lower-case x splits, which leaves "1X2" and "3", so part 3 is missing and the identifier
    // stays.
    QTest::newRow("case insensitive") << "1X2x3" << 0 << "x" << false << 3 << "3" << false;
    QTest::newRow("case sensitive") << "1X2x3" << 0 << "x" << true << 3 << "1X2x3" << true;
    // The pattern matches a run of white space as one delimiter, so two blanks do not produce an
    // empty part between A and B. A leading blank, as in the next row, still has an empty part
    // before it.
    QTest::newRow("white-space run") << "A  B" << 5 << "\\s+" << true << 2 << "B" << false;
    QTest::newRow("leading white space") << " A" << 5 << "\\s+" << true << 1 << "" << false;
    QTest::newRow("tab") << "A\tB" << 1 << "\\t" << true << 2 << "B" << false;
    // An identifier without the delimiter is a single part: part 1 is the whole text and raises no
    // warning, while part 2 is missing and does.
    QTest::newRow("no delimiter, part 1") << "AB" << 0 << "|" << true << 1 << "AB" << false;
    QTest::newRow("no delimiter, part 2") << "AB" << 0 << "|" << true << 2 << "AB" << true;
}

void TestIdentifierCommands::splitIdentifier()
{
    QFETCH(QString, identifier);
    QFETCH(int, kind);
    QFETCH(QString, delimiter);
    QFETCH(bool, caseSensitive);
    QFETCH(int, part);
    QFETCH(QString, result);
    QFETCH(bool, warned);

    const QSharedPointer<BaseDataset> dataset = annotatedRows({ identifier });
    const RecordedRun run = runOnAllRows<SplitIdentifiersWorkerClass>(
        split(kind, delimiter, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive, part),
        dataset);
    QVERIFY(run.finished);
    QCOMPARE(run.title, QStringLiteral("Split identifiers"));
    QCOMPARE(dataset->header(BaseMatrix::row).identifiers(false), QStringList { result });
    // The annotation goes with the new text, or stays with the kept one.
    QCOMPARE(annotationDump(dataset->annotations(BaseMatrix::row)),
        QStringList { result + QStringLiteral(" sym=s0") });
    // The dataset has one row, so the index in the warning is 0. The identifier is put in last,
    // which keeps a percent sign in it from being read as a place marker by a later arg call.
    const QStringList expectedWarnings = warned
        ? QStringList { QStringLiteral("requested token (%1) not available after splitting "
                                       "identifier \"%2\" at index 0")
                            .arg(part)
                            .arg(identifier) }
        : QStringList();
    QCOMPARE(run.linesOfType(LogListModel::Warning), expectedWarnings);
    // The brackets are expected for the rows with a warning too, where the identifier keeps its
    // text: a pass that changes nothing still announces itself.
    QCOMPARE(run.changes, rewriteBrackets(*dataset, BaseMatrix::row));
    // The last two numbers are the range of the progress, from 0 to the number of identifiers
    // handled, here one.
    QCOMPARE(run.progress.first(), QStringLiteral("start 0 Splitting identifiers 0 1"));
}

// Checks the logged parameters for a custom and for a white-space delimiter. Both runs use the
// same dataset, so the second works on "B" and "D", the results of the first.
void TestIdentifierCommands::splitLogLines()
{
    const QSharedPointer<BaseDataset> dataset = annotatedRows({ "A|B", "C|D" });
    RecordedRun run = runOnAllRows<SplitIdentifiersWorkerClass>(
        split(Delimiter::Custum, "|", Qt::CaseSensitive, 2), dataset);
    QCOMPARE(run.linesOfType(LogListModel::Parameter),
        (QStringList { "dataset: \"D\"", "orientation: row", "number of identifiers selected: 2",
            "delimiter type: \"custum\"", "custum delimiter \"|\", case sensitive: true",
            "number of token to keep: 2" }));
    QCOMPARE(dataset->header(BaseMatrix::row).identifiers(false), (QStringList { "B", "D" }));

    run = runOnAllRows<SplitIdentifiersWorkerClass>(
        split(Delimiter::Whitespace, "\\s+", Qt::CaseInsensitive, 1), dataset);
    // Skips the three lines about dataset, orientation and number of identifiers. What remains
    // shows that the line with the delimiter text and case sensitivity belongs to the custom kind:
    // for white space it is absent, although a case sensitivity was passed.
    QCOMPARE(run.linesOfType(LogListModel::Parameter).mid(3),
        (QStringList { "delimiter type: \"white space\"", "number of token to keep: 1" }));
}

void TestIdentifierCommands::splitRefusesAnUnusableDelimiter_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("error");

    // The two refusals have separate causes: the first row has a valid kind but no text to split
    // at, the second a usable text but a kind outside those the worker accepts.
    QTest::newRow("empty custom") << 0 << ""
                                  << "custum delimiter is empty";
    QTest::newRow("unknown kind") << 6 << "|"
                                  << "no valid delimiter type";
}

void TestIdentifierCommands::splitRefusesAnUnusableDelimiter()
{
    QFETCH(int, kind);
    QFETCH(QString, delimiter);

    const QSharedPointer<BaseDataset> dataset = annotatedRows({ "ABC" });
    const RecordedRun run = runOnAllRows<SplitIdentifiersWorkerClass>(
        split(kind, delimiter, Qt::CaseSensitive, 1), dataset);
    QVERIFY(run.finished);
    // With value(0) a run that logged no error gives an empty string, so the test fails on the
    // comparison instead of reading past the end of the list. QTEST compares with the "error"
    // column of the current data row.
    QTEST(run.linesOfType(LogListModel::Error).value(0), "error");
    QCOMPARE(run.linesOfType(LogListModel::Error).size(), 1);
    // The refusal has to come before the first change signal and before progress starts. Otherwise
    // a begin bracket would be announced for a pass that never touches the identifiers. The worker
    // still reports that it finished.
    QVERIFY(run.changes.isEmpty());
    QVERIFY(run.progress.isEmpty());
    QCOMPARE(dataset->header(BaseMatrix::row).identifiers(false), QStringList { "ABC" });
}

void TestIdentifierCommands::modifyIdentifier_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("syntax");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QStringList>("identifiers");
    QTest::addColumn<QStringList>("results");

    // The syntax column is an int, so the enumerators are stored as numbers here and cast back to
    // QRegExp::PatternSyntax in modifyIdentifier.
    const int regExp = QRegExp::RegExp2;
    // The anchor limits the match to the start of the text: "XAB" loses its X, while the X inside
    // "AXB" stays.
    QTest::newRow("leading X") << "^X" << regExp << true << "" << QStringList { "XAB", "AXB" }
                               << QStringList { "AB", "AXB" };
    // As a fixed string the dot stands for itself, so just the two dots in "a.b.c" change. In the
    // next row the same pattern is a regular expression that matches each of the three characters
    // of "a.b", dot included.
    QTest::newRow("fixed dot") << "." << int(QRegExp::FixedString) << true << "_"
                               << QStringList { "a.b.c" } << QStringList { "a_b_c" };
    QTest::newRow("any character")
        << "." << regExp << true << "_" << QStringList { "a.b" } << QStringList { "___" };
    // In wildcard syntax the question mark stands for exactly one character. "ABAC" therefore
    // holds two matches, "AB" and "AC", and both are replaced, giving "ZZ".
    QTest::newRow("wildcard") << "A?" << int(QRegExp::Wildcard) << true << "Z"
                              << QStringList { "ABAC" } << QStringList { "ZZ" };
    QTest::newRow("case insensitive")
        << "abc" << regExp << false << "Q" << QStringList { "xABCx" } << QStringList { "xQx" };
    QTest::newRow("case sensitive")
        << "abc" << regExp << true << "Q" << QStringList { "xABCx" } << QStringList { "xABCx" };
    // The groups capture "AB" and "CD", and the replacement puts the second before the first:
    // "CD_AB". The backslashes are doubled for the C++ literal only.
    QTest::newRow("back-references") << "(..)(..)" << regExp << true << "\\2_\\1"
                                     << QStringList { "ABCD" } << QStringList { "CD_AB" };
}

void TestIdentifierCommands::modifyIdentifier()
{
    QFETCH(QString, pattern);
    QFETCH(int, syntax);
    QFETCH(bool, caseSensitive);
    QFETCH(QString, replacement);
    QFETCH(QStringList, identifiers);

    const QSharedPointer<BaseDataset> dataset = rowDataset(identifiers);
    const RecordedRun run = runOnAllRows<ModifyIdentifiersBasedOnRegExpWorkerClass>(
        modify(pattern, QRegExp::PatternSyntax(syntax),
            caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive, replacement),
        dataset);
    QVERIFY(run.finished);
    QTEST(dataset->header(BaseMatrix::row).identifiers(false), "results");
    // Also holds for the "case sensitive" row, where no match is found, and for these datasets
    // without row annotations: both pairs of brackets are sent regardless.
    QCOMPARE(run.changes, rewriteBrackets(*dataset, BaseMatrix::row));
}

// The first run turns "XA" into "A", and the second, with a broken pattern, must leave that "A"
// alone.
void TestIdentifierCommands::modifyLogLinesAndInvalidPattern()
{
    const QSharedPointer<BaseDataset> dataset = rowDataset({ "XA" });
    RecordedRun run = runOnAllRows<ModifyIdentifiersBasedOnRegExpWorkerClass>(
        modify("^X", QRegExp::RegExp2, Qt::CaseSensitive, ""), dataset);
    QCOMPARE(run.title, QStringLiteral("Modify identifiers based on regular expression"));
    QCOMPARE(run.linesOfType(LogListModel::Parameter),
        (QStringList { "dataset: \"D\"", "orientation: row", "number of identifiers selected: 1",
            "regular expression \"^X\"", "case sensitivity : sensitive",
            "pattern syntax : Regular expression", "string to replace with \"\"" }));
    QCOMPARE(run.progress.first(), QStringLiteral("start 0 Modifying identifiers 0 1"));

    // An opening bracket without its partner is no valid regular expression, and the text in the
    // error line is the one QRegExp gives for it.
    run = runOnAllRows<ModifyIdentifiersBasedOnRegExpWorkerClass>(
        modify("(", QRegExp::RegExp2, Qt::CaseInsensitive, "Q"), dataset);
    QVERIFY(run.finished);
    // The first four lines are dataset, orientation, number of identifiers and pattern, so this
    // picks the case sensitivity and the syntax. They are logged even though the pattern is then
    // refused.
    QCOMPARE(run.linesOfType(LogListModel::Parameter).mid(4, 2),
        (QStringList { "case sensitivity : insensitive", "pattern syntax : Regular expression" }));
    QCOMPARE(run.linesOfType(LogListModel::Error),
        QStringList { "regular expression is invalid: \"unexpected end\"" });
    QVERIFY(run.changes.isEmpty());
    QVERIFY(run.progress.isEmpty());
    QCOMPARE(dataset->header(BaseMatrix::row).identifiers(false), QStringList { "A" });
}

void TestIdentifierCommands::modifyColumns()
{
    // The pass works on the chosen dimension only: the rows and their annotations stay.
    const QSharedPointer<BaseDataset> dataset = rowDataset({ "c0" });
    // The row and the column are both called "c0" and carry the same label with different values.
    // A pass that mixed up the dimensions would rename the row to "k0" or move the wrong value.
    dataset->annotations(BaseMatrix::row).appendValue("c0", QStringLiteral("sym"), "row");
    dataset->annotations(BaseMatrix::column).appendValue("c0", QStringLiteral("sym"), "column");
    ModifyIdentifiersBasedOnRegExpWorkerClass::Parameters parameters
        = modify("^c", QRegExp::RegExp2, Qt::CaseSensitive, "k");
    // The common fields are filled in by hand because runOnAllRows is tied to the row dimension.
    parameters.baseDataset = dataset;
    parameters.orientation = BaseMatrix::column;
    parameters.identifiersAndIndexes = { { "c0" }, { 0 } };
    const RecordedRun run
        = runRecorded(new ModifyIdentifiersBasedOnRegExpWorkerClass(nullptr, &parameters));
    QVERIFY(run.finished);
    QCOMPARE(run.linesOfType(LogListModel::Parameter).at(1), QStringLiteral("orientation: column"));
    QCOMPARE(dataset->header(BaseMatrix::column).identifiers(false), QStringList { "k0" });
    QCOMPARE(dataset->header(BaseMatrix::row).identifiers(false), QStringList { "c0" });
    QCOMPARE(
        annotationDump(dataset->annotations(BaseMatrix::column)), QStringList { "k0 sym=column" });
    QCOMPARE(annotationDump(dataset->annotations(BaseMatrix::row)), QStringList { "c0 sym=row" });
    QCOMPARE(run.changes, rewriteBrackets(*dataset, BaseMatrix::column));
}

void TestIdentifierCommands::replaceWithLabelValues()
{
    // P1 and P2 share the gene and the chromosome; N1 and N2 have no gene, and their chromosomes
    // differ; a number and a fraction give their text.
    const QSharedPointer<BaseDataset> dataset = rowDataset({ "P1", "P2", "N1", "N2", "I", "F" });
    // Held by reference and read again after the run, so the comparison further down sees the
    // annotations as the worker left them.
    Annotations &annotations = dataset->annotations(BaseMatrix::row);
    for (const char *p : { "P1", "P2" }) {
        annotations.appendValue(p, QStringLiteral("gene"), QStringLiteral("G1"));
        annotations.appendValue(p, QStringLiteral("chr"), 7);
    }
    // Without a gene both identifiers become the empty text, so their annotations end up under one
    // key and the chromosomes 1 and 2 collide.
    annotations.appendValue("N1", QStringLiteral("chr"), 1);
    annotations.appendValue("N2", QStringLiteral("chr"), 2);
    annotations.appendValue("I", QStringLiteral("gene"), 12);
    annotations.appendValue("F", QStringLiteral("gene"), 0.5);

    ReplaceIdentifiersWorkerClass::Parameters parameters;
    parameters.annotationLabelDefiningNewIdentifiers = QStringLiteral("gene");
    const RecordedRun run = runOnAllRows<ReplaceIdentifiersWorkerClass>(parameters, dataset);
    QVERIFY(run.finished);
    QCOMPARE(dataset->header(BaseMatrix::row).identifiers(false),
        (QStringList { "G1", "G1", "", "", "12", "0.5" }));
    // The value that came first stays and the later one is reported. P1 and P2 merge into "G1"
    // without a warning because their values are equal.
    QCOMPARE(run.linesOfType(LogListModel::Warning),
        QStringList { "discordant annotation value for identifier \"\", label \"chr\", value to "
                      "set \"2\", current value \"1\"" });
    // The first entry starts with a blank because its identifier is empty, which also sorts it to
    // the front. Four entries remain for six rows, since rows with the same new identifier share
    // one.
    QCOMPARE(annotationDump(annotations),
        (QStringList { " chr=1", "0.5 gene=0.5", "12 gene=12", "G1 gene=G1 chr=7" }));
    // The new header has "G1" at 0 and 1 and the empty text at 2 and 3, so a lookup has to return
    // both positions of each pair.
    QVERIFY(lookupsAgree(dataset->header(BaseMatrix::row)));
}

// No annotation carries the label "sym", so both identifiers become empty. As there are no values
// to merge, the shared empty identifier causes no warning.
void TestIdentifierCommands::replaceLogLinesAndNoLabel()
{
    const QSharedPointer<BaseDataset> dataset = rowDataset({ "A", "B" });
    ReplaceIdentifiersWorkerClass::Parameters parameters;
    parameters.annotationLabelDefiningNewIdentifiers = QStringLiteral("sym");
    const RecordedRun run = runOnAllRows<ReplaceIdentifiersWorkerClass>(parameters, dataset);
    QCOMPARE(run.title, QStringLiteral("Replace identifiers"));
    QCOMPARE(run.linesOfType(LogListModel::Parameter),
        (QStringList { "dataset: \"D\"", "orientation: row",
            "annotation label defining new identifiers: \"sym\"" }));
    QCOMPARE(run.progress.first(), QStringLiteral("start 0 Replacing identifiers 0 2"));
    QCOMPARE(dataset->header(BaseMatrix::row).identifiers(false), (QStringList { "", "" }));
    QVERIFY(run.linesOfType(LogListModel::Warning).isEmpty());
}

// Mode 1 keeps the first of a group, 2 the last and 0 a random one. "remaining" lists the
// surviving identifiers in their original order, and "rows" the expected log table in the format
// of logRows.
void TestIdentifierCommands::deduplicate_data()
{
    QTest::addColumn<QStringList>("identifiers");
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QStringList>("rows");

    // Row i of the column holds i, so the surviving values name the rows kept.
    const QStringList tenRows { "x0", "x1", "A", "x3", "x4", "A", "x6", "x7", "x8", "A" };
    const QList<int> all { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    QTest::newRow("keep first") << tenRows << all << 1
                                << QStringList { "x0", "x1", "A", "x3", "x4", "x6", "x7", "x8" }
                                << QStringList { "A|\"2\", \"5\", \"9\"|2" };
    // Rows 2 and 5 go and row 9 stays, so "A" now stands at the end instead of in third place.
    QTest::newRow("keep last") << tenRows << all << 2
                               << QStringList { "x0", "x1", "x3", "x4", "x6", "x7", "x8", "A" }
                               << QStringList { "A|\"2\", \"5\", \"9\"|9" };
    // Chosen as a user may pick them, not in index order: the group is still sorted.
    const QList<int> shuffled { 9, 2, 5, 8, 7, 6, 4, 3, 1, 0 };
    QTest::newRow("keep first, chosen out of order")
        << tenRows << shuffled << 1
        << QStringList { "x0", "x1", "A", "x3", "x4", "x6", "x7", "x8" }
        << QStringList { "A|\"2\", \"5\", \"9\"|2" };
    QTest::newRow("keep last, chosen out of order")
        << tenRows << shuffled << 2
        << QStringList { "x0", "x1", "x3", "x4", "x6", "x7", "x8", "A" }
        << QStringList { "A|\"2\", \"5\", \"9\"|9" };
    // "B" comes first in the dataset but second in the expected log, because logRows sorts its
    // lines.
    QTest::newRow("two groups") << QStringList { "B", "A", "B", "A" } << QList<int> { 0, 1, 2, 3 }
                                << 1 << QStringList { "B", "A" }
                                << QStringList { "A|\"1\", \"3\"|1", "B|\"0\", \"2\"|0" };
    QTest::newRow("case differs") << QStringList { "A", "a" } << QList<int> { 0, 1 } << 1
                                  << QStringList { "A", "a" } << QStringList();
    // Duplicates are looked for among the chosen indexes only. The second "A" at 3 was not chosen,
    // so the one at 0 has no partner and both stay.
    QTest::newRow("only one chosen") << QStringList { "A", "B", "C", "A" } << QList<int> { 0, 1 }
                                     << 2 << QStringList { "A", "B", "C", "A" } << QStringList();
    // Combines an empty choice with the random mode: there is no group to draw from, and the two
    // equal identifiers both stay.
    QTest::newRow("empty selection") << QStringList { "A", "A" } << QList<int>() << 0
                                     << QStringList { "A", "A" } << QStringList();
}

void TestIdentifierCommands::deduplicate()
{
    QFETCH(QStringList, identifiers);
    QFETCH(QList<int>, chosen);
    QFETCH(int, mode);
    QFETCH(QStringList, remaining);

    const QSharedPointer<BaseDataset> dataset = rowDataset(identifiers);
    // A reference to the live header, used both to set up the selection and to check the outcome.
    // The lookup of "A" below cannot give -1, as each data row contains an "A".
    Header &header = dataset->header(BaseMatrix::row);
    // The kept index takes its selection status along.
    header.setSelectionStatus(identifiers.indexOf(QStringLiteral("A")), false);
    dataset->annotations(BaseMatrix::row)
        .appendValue("A", QStringLiteral("sym"), QStringLiteral("a"));
    // One "A" survives in each data row, so its annotation must neither vanish with the removed
    // rows nor change.
    const QStringList annotationsBefore = annotationDump(dataset->annotations(BaseMatrix::row));

    DeduplicateIdentifiersWorkerClass::Parameters parameters;
    parameters.baseDataset = dataset;
    // The namespace is spelled out because the fetched variable of the same name hides the helper
    // function.
    parameters.identifiersAndIndexes = IdentifierTests::chosen(header, chosen);
    parameters.mode = mode;
    const RecordedRun run
        = runRecorded(new DeduplicateIdentifiersWorkerClass(nullptr, &parameters));
    QVERIFY(run.finished);
    QCOMPARE(run.title, QStringLiteral("Deduplicate identifiers"));

    QCOMPARE(header.identifiers(false), remaining);
    QVERIFY(lookupsAgree(header));
    // The matrix lost the same rows: each survivor still holds its original row number.
    const int kept = remaining.size();
    QCOMPARE(dataset->baseMatrix()->count(BaseMatrix::row), kept);
    int from = 0;
    for (int row = 0; row < kept; ++row) {
        const int original = dataset->baseMatrix()->valueAsVariant(row, 0).toInt();
        // Each survivor must come from a later original row than the one before it, which proves
        // that the order is kept and no row appears twice. For "B", "A", "B", "A" with the first
        // kept, the originals are 0 and 1.
        QVERIFY(original >= from);
        QCOMPARE(identifiers.at(original), remaining.at(row));
        // Just the first "A" was deselected. Keeping index 2 of the ten rows therefore leaves a
        // deselected row, while keeping index 9 leaves a selected one.
        QCOMPARE(header.isSelected(row), original != identifiers.indexOf(QStringLiteral("A")));
        from = original + 1;
    }
    QCOMPARE(annotationDump(dataset->annotations(BaseMatrix::row)), annotationsBefore);

    QCOMPARE(run.changes, rewriteBrackets(*dataset, BaseMatrix::row));
    // The log table is handed over even when no duplicates were found; it then has its three
    // column headings but no rows.
    QCOMPARE(run.resultItems.size(), 1);
    auto *table = dynamic_cast<TableResultItem *>(run.resultItems.first().data());
    QVERIFY(table);
    QCOMPARE(table->name(), QStringLiteral("Deduplicate identifiers log"));
    QCOMPARE(table->horizontalHeaderLabels(),
        (QStringList { "identifier", "mapped indexes", "index kept" }));
    QTEST(logRows(*table), "rows");
    QStringList rowLabels;
    // The row labels count from 1, unlike the indexes in the cells, which count from 0.
    for (int i = 1; i <= table->data().size(); ++i)
        rowLabels.append(QString::number(i));
    QCOMPARE(table->verticalHeaderLabels(), rowLabels);
}

// The draw is not predictable, so the test checks what must hold for any outcome: one "A" is left,
// and the index logged as kept is the one whose data survived.
void TestIdentifierCommands::deduplicateRandomKeepsOne()
{
    const QSharedPointer<BaseDataset> dataset = rowDataset({ "A", "x", "A", "A" });
    DeduplicateIdentifiersWorkerClass::Parameters parameters;
    parameters.baseDataset = dataset;
    parameters.identifiersAndIndexes
        = dataset->header(BaseMatrix::row).identifiersAndIndexes(false);
    parameters.mode = DeduplicateIdentifiersWorkerClass::KeepRandom;
    const RecordedRun run
        = runRecorded(new DeduplicateIdentifiersWorkerClass(nullptr, &parameters));
    QCOMPARE(run.linesOfType(LogListModel::Parameter).last(),
        QStringLiteral("mode: keep random identifier"));
    QCOMPARE(dataset->header(BaseMatrix::row).count(false), 2);
    // If no table was handed over, value(0) yields a null pointer, the cast stays null and the
    // check below fails cleanly.
    auto *table = dynamic_cast<TableResultItem *>(run.resultItems.value(0).data());
    QVERIFY(table);
    QCOMPARE(table->data().size(), 1);
    const int keptIndex = table->data().first().at(2).toInt();
    QVERIFY(keptIndex == 0 || keptIndex == 2 || keptIndex == 3);
    // Whichever index stayed, its row is the A left in the matrix.
    const int aRow = dataset->header(BaseMatrix::row).indexes("A", false).value(0);
    QCOMPARE(dataset->baseMatrix()->valueAsVariant(aRow, 0).toInt(), keptIndex);
}

void TestIdentifierCommands::deduplicateStoppedDuringDetection()
{
    const QSharedPointer<BaseDataset> dataset = rowDataset({ "A", "A", "B" });
    DeduplicateIdentifiersWorkerClass::Parameters parameters;
    parameters.baseDataset = dataset;
    parameters.identifiersAndIndexes
        = dataset->header(BaseMatrix::row).identifiersAndIndexes(false);
    parameters.mode = DeduplicateIdentifiersWorkerClass::KeepFirst;
    // The callback sees the run as recorded so far and asks for the interruption as soon as
    // detection reports its start. It interrupts the current thread, so it has to be called on the
    // thread the worker runs in.
    const RecordedRun run = runRecorded(
        new DeduplicateIdentifiersWorkerClass(nullptr, &parameters), [](const RecordedRun &r) {
            if (r.progress.last().startsWith(QLatin1String("start 0 Detecting")))
                QThread::currentThread()->requestInterruption();
        });
    QVERIFY(run.finished);
    QCOMPARE(dataset->header(BaseMatrix::row).identifiers(false), (QStringList { "A", "A", "B" }));
    // A stop during detection comes before anything is changed: no begin bracket, no table, and no
    // progress after the start line. The worker must still report that it finished.
    QVERIFY(run.changes.isEmpty());
    QVERIFY(run.resultItems.isEmpty());
    QCOMPARE(run.progress, QStringList { "start 0 Detecting duplicate identifiers 0 3" });
}

void TestIdentifierCommands::randomPosition_data()
{
    // Qt Test compares the type of each value with that of its column, so the seeds need their u
    // suffix to match uint.
    QTest::addColumn<uint>("seed");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("position");

    // By hand: x1 = 48271 * seed mod (2^31 - 1), x2 = 48271 * x1 mod (2^31 - 1),
    // u = ((x2 - 1) * 2147483646 + x1 - 1) / 2147483646^2, position = floor(u * m).
    QTest::newRow("seed 1") << 1u << 12 << 1;
    // Here x1 = 595905495 and x2 = 1558181227, so u is about 0.7256 and u * 3 about 2.18, which
    // gives position 2.
    QTest::newRow("seed 12345") << 12345u << 3 << 2;
    // This seed is 0 modulo 2^31 - 1, and multiplying 0 would give 0 for good. It is treated as
    // seed 1, hence the same position as in the first row.
    QTest::newRow("seed of the modulus acts as 1") << 2147483647u << 12 << 1;
    // As u is below 1, a group of one index can only give position 0, whatever the seed.
    QTest::newRow("single index") << 777u << 1 << 0;
}

void TestIdentifierCommands::randomPosition()
{
    QFETCH(uint, seed);
    QFETCH(int, m);
    // For seed 1 and m = 12, x1 = 48271 and x2 = 182605794, so u is about 0.085 and u * 12 about
    // 1.02, giving position 1.
    QTEST(DeduplicateIdentifiersWorkerClass::randomPosition(seed, m), "position");
}

// Starts a QCoreApplication without a GUI, which suffices because no widget is created here. The
// moc output is included below since the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestIdentifierCommands)
#include "tst_identifiercommands.moc"
