/*
 * Drives the token selection worker and its dialog with small in-memory datasets and compares the
 * outcome with hand-written or computed expectations. The worker tests build a dataset, fill a
 * parameter record, let runRecorded execute the worker, and then read the result from two places:
 * the selection flags in the row header and the recorded log lines. Rows start out selected, so a
 * changed selection can be told from an untouched one. The dialog tests start no worker; they set
 * the inner widgets and read the record that the dialog returns.
 */
#include "../dialogs/testdialog.h"
#include "../io/recordedworkerrun.h"
#include "recordedchanges.h"

#include "comboboxbuildingblockwidget.h"
#include "dataset.h"
#include "header.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "selectdelimiterbuildingblockwidget.h"
#include "selectwithtokensdialog.h"
#include "selectwithtokensworkerclass.h"
#include "texteditbuildingblockwidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>

using Parameters = SelectWithTokensWorkerClass::Parameters;

namespace {

// Rows with the given identifiers; "Symbol" values where `symbols` holds a text (null: none).
QSharedPointer<BaseDataset> rows(const QStringList &identifiers, const QStringList &symbols = {})
{
    // The matrix has a single column "c", and row r holds the value r. The column is named before
    // the rows are appended, so that each one-element vector has its column.
    QSharedPointer<BaseDataset> dataset(new Dataset<int>());
    dataset->setName(QStringLiteral("D"));
    dataset->header(BaseMatrix::column).append(QStringList({ "c" }));
    for (int r = 0; r < identifiers.size(); ++r) {
        dataset->appendVector<int>(identifiers.at(r), { r }, BaseMatrix::row);
        // value(r) gives a null text past the end of the list, so a short or missing symbols list
        // leaves those rows without an annotation. The test is for null and not for empty, which
        // keeps an empty text as a stored value.
        if (!symbols.value(r).isNull())
            dataset->annotations(BaseMatrix::row)
                .appendValue(identifiers.at(r), QStringLiteral("Symbol"), QVariant(symbols.at(r)));
    }
    return dataset;
}

// The numbers follow the combo boxes of the dialog: mode 0 is "contains" and 1 is "exact match",
// caseSensitivity 0 ignores case and 1 respects it. The annotation labels are left alone here; a
// test that needs them sets them on the returned record.
Parameters everyRow(const QSharedPointer<BaseDataset> &dataset, const QStringList &tokens, int mode,
    int caseSensitivity)
{
    Parameters p;
    p.baseDataset = dataset;
    p.orientation = BaseMatrix::row;
    // Passing false lists the rows whatever their selection flag, while the checks below pass true
    // to get the selected ones.
    p.identifiersAndIndexes = dataset->header(BaseMatrix::row).identifiersAndIndexes(false);
    p.tokens = tokens;
    p.mode = mode;
    p.caseSensitivity = caseSensitivity;
    p.applyToIdentifiers = true;
    return p;
}

// Writes a token list the way the worker logs it. The list is taken by value because the loop
// rewrites its texts. An empty list gives an empty text, which fits the line that ends in "(0): ".
QString quotedList(QStringList texts)
{
    for (QString &text : texts)
        text = QLatin1Char('"') + text + QLatin1Char('"');
    return texts.join(QStringLiteral(", "));
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data fills the table for the slot of the same name, which then runs once for each table row.
class TestSelectWithTokens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void candidatesMatchingATokenEndSelected_data();
    void candidatesMatchingATokenEndSelected();
    void theRunIsLoggedAndBracketed();
    void aStopClosesTheBracketsAndChangesNothing();
    void exactMatchingEqualsTheComparisonLoop();
    void theDialogSplitsTheTokens_data();
    void theDialogSplitsTheTokens();
    void theDialogFillsTheRecord();
};

// Runs once before the other slots, so the settings are cleared before the first dialog is built.
void TestSelectWithTokens::initTestCase()
{
    TestSettings::setUpApplication();
    TestSettings::clear();
}

// A closing line is written as a number, a bar and the text. The selected column lists row indexes
// in header order, because it is compared with the header's own list.
void TestSelectWithTokens::candidatesMatchingATokenEndSelected_data()
{
    QTest::addColumn<QStringList>("identifiers");
    QTest::addColumn<QStringList>("symbols");
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("caseSensitivity");
    QTest::addColumn<bool>("applyToIdentifiers");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("closingLines");

    const QStringList none;
    // Without tokens the selection is emptied, although both rows were selected before. No line
    // about unmatched tokens is expected, since there is none to name, but the line about matched
    // tokens appears with a count of 0.
    QTest::newRow("no token") << QStringList({ "a", "b" }) << none << none << 0 << 1 << true << none
                              << QList<int>()
                              << QStringList({ "0|number of identifiers selected: 0",
                                     "0|the following tokens could be matched (0): " });
    // The identifier has to contain the token and not the other way round: "ABC1", "XABC" and
    // "ABC" contain "ABC", while "AB" does not, so row 3 drops out.
    QTest::newRow("contains") << QStringList({ "ABC1", "XABC", "ABC", "AB" }) << none
                              << QStringList({ "ABC" }) << 0 << 1 << true << none
                              << QList<int>({ 0, 1, 2 })
                              << QStringList({ "0|number of identifiers selected: 3",
                                     "0|the following tokens could be matched (1): \"ABC\"" });
    // The same identifiers and token as in the row before, but equality leaves just row 2.
    QTest::newRow("exact match") << QStringList({ "ABC1", "XABC", "ABC", "AB" }) << none
                                 << QStringList({ "ABC" }) << 1 << 1 << true << none
                                 << QList<int>({ 2 })
                                 << QStringList({ "0|number of identifiers selected: 1",
                                        "0|the following tokens could be matched (1): \"ABC\"" });
    // Token "abc" meets identifier "ABC" in both modes. Ignoring case selects the row, and the log
    // then quotes the token in its own spelling, "abc", not the identifier's. Respecting case
    // leaves the token unmatched and the selection empty.
    for (int mode : { 0, 1 }) {
        const QByteArray kind = mode ? "exact" : "contains";
        QTest::newRow(kind + ", case insensitive")
            << QStringList({ "ABC" }) << none << QStringList({ "abc" }) << mode << 0 << true << none
            << QList<int>({ 0 })
            << QStringList({ "0|number of identifiers selected: 1",
                   "0|the following tokens could be matched (1): \"abc\"" });
        QTest::newRow(kind + ", case sensitive")
            << QStringList({ "ABC" }) << none << QStringList({ "abc" }) << mode << 1 << true << none
            << QList<int>()
            << QStringList({ "0|number of identifiers selected: 0",
                   "1|the following tokens could not be matched (1): \"abc\"",
                   "0|the following tokens could be matched (0): " });
    }
    // Repeated tokens count separately when they match nothing: of y, x, y, z the unmatched ones
    // are y, y and z, hence 3, in sorted order and not in the order given.
    QTest::newRow("unmatched tokens, sorted, each time")
        << QStringList({ "x" }) << none << QStringList({ "y", "x", "y", "z" }) << 1 << 1 << true
        << none << QList<int>({ 0 })
        << QStringList({ "0|number of identifiers selected: 1",
               "1|the following tokens could not be matched (3): \"y\", \"y\", \"z\"",
               "0|the following tokens could be matched (1): \"x\"" });
    // With identifiers disabled and no label there is nothing to compare a token with, so "x"
    // stays unmatched although a row bears that very name.
    QTest::newRow("identifiers disabled, no label")
        << QStringList({ "x" }) << none << QStringList({ "x" }) << 1 << 1 << false << none
        << QList<int>()
        << QStringList({ "0|number of identifiers selected: 0",
               "1|the following tokens could not be matched (1): \"x\"",
               "0|the following tokens could be matched (0): " });
    // Row 0 matches by its identifier "G1" and row 1 by its "Symbol" value "G1"; row 2 offers "Q"
    // and "r" and matches neither. The token that selected two rows is still listed once.
    QTest::newRow("identifier or label value")
        << QStringList({ "G1", "P", "Q" }) << QStringList({ "q", "G1", "r" })
        << QStringList({ "G1" }) << 1 << 1 << true << QStringList({ "Symbol" })
        << QList<int>({ 0, 1 })
        << QStringList({ "0|number of identifiers selected: 2",
               "0|the following tokens could be matched (1): \"G1\"" });
    // A matched identifier stops the search; values under the labels are compared, each with
    // its own first matching token, only for identifiers that matched nothing.
    QTest::newRow("label values, every label")
        << QStringList({ "g1", "g2" }) << QStringList({ "b", QString() })
        << QStringList({ "a", "b", "g1" }) << 1 << 1 << true << QStringList({ "Symbol", "Name" })
        << QList<int>({ 0 })
        << QStringList({ "0|number of identifiers selected: 1",
               "1|the following tokens could not be matched (2): \"a\", \"b\"",
               "0|the following tokens could be matched (1): \"g1\"" });
    // Identifiers are not compared here, so row 0 is selected through its "Symbol" value "b". Row
    // 1 got a null symbol, has no value to compare, and drops out.
    QTest::newRow("label only") << QStringList({ "g1", "g2" }) << QStringList({ "b", QString() })
                                << QStringList({ "a", "b" }) << 1 << 1 << false
                                << QStringList({ "Symbol" }) << QList<int>({ 0 })
                                << QStringList({ "0|number of identifiers selected: 1",
                                       "1|the following tokens could not be matched (1): \"a\"",
                                       "0|the following tokens could be matched (1): \"b\"" });
}

// Runs the worker for one table row and checks both outputs, the selection in the row header and
// the lines that follow the parameters.
void TestSelectWithTokens::candidatesMatchingATokenEndSelected()
{
    QFETCH(QStringList, identifiers);
    QFETCH(QStringList, symbols);
    QFETCH(QStringList, tokens);
    QFETCH(int, mode);
    QFETCH(int, caseSensitivity);
    QFETCH(bool, applyToIdentifiers);
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, closingLines);

    const QSharedPointer<BaseDataset> dataset = rows(identifiers, symbols);
    Parameters p = everyRow(dataset, tokens, mode, caseSensitivity);
    p.applyToIdentifiers = applyToIdentifiers;
    p.annotationLabels = labels;
    const RecordedRun run = runRecorded(new SelectWithTokensWorkerClass(nullptr, &p));
    QVERIFY(run.finished);
    QCOMPARE(dataset->header(BaseMatrix::row).indexes(true), selected);
    QStringList closing = run.lines;
    // Lines of type 3 are dropped here; theRunIsLoggedAndBracketed checks the parameter lines.
    // remove_if keeps the remaining lines in their order, so the comparison also fixes the order
    // of the closing lines, and erase cuts off the leftover tail.
    closing.erase(std::remove_if(closing.begin(), closing.end(),
                      [](const QString &line) { return line.startsWith(QLatin1String("3|")); }),
        closing.end());
    QCOMPARE(closing, closingLines);
}

// Checks what a run reports besides its result: title, parameter lines, change signals and
// progress.
void TestSelectWithTokens::theRunIsLoggedAndBracketed()
{
    const QSharedPointer<BaseDataset> dataset = rows({ "x", "y" });
    Parameters p = everyRow(dataset, { "x", "y", "z" }, 1, 1);
    p.annotationLabels = QStringList({ "Symbol" });
    // Narrows the candidates to row 1. Token "x" would match row 0, but that row is not a
    // candidate, and it even loses the selection it started with: the final selection is row 1
    // alone.
    p.identifiersAndIndexes = { { "y" }, { 1 } };
    RecordedChanges changes;
    auto *worker = new SelectWithTokensWorkerClass(nullptr, &p);
    // The recorder has to be connected before the worker runs, or the first begin signal would be
    // missed.
    recordChanges(worker, changes);
    const RecordedRun run = runRecorded(worker);

    QCOMPARE(run.title, QStringLiteral("Select with tokens"));
    // The label "Symbol" is logged as it was given, although no row of this dataset carries such a
    // value.
    QCOMPARE(run.linesOfType(LogListModel::Parameter),
        QStringList({ "dataset: \"D\"", "orientation: row", "number of identifiers selected: 1",
            "apply to : identifiers and annotation values with labels : \"Symbol\"",
            "case sensitivity: case sensitive", "mode: exact match",
            "tokens to match:  (3): \"x\", \"y\", \"z\"" }));
    // The annotation bracket lies inside the matrix bracket, so whoever listens sees the matrix
    // change open first and close last.
    QCOMPARE(changes.brackets,
        QStringList(
            { "matrix begin", "annotations begin row", "annotations end row", "matrix end" }));
    // The progress range ends at the number of candidates: one here, three in the test that stops
    // the worker.
    QCOMPARE(
        run.progress, QStringList({ "start 0 Selecting identifiers 0 1", "update 0 1", "stop 0" }));
    QCOMPARE(dataset->header(BaseMatrix::row).indexes(true), QList<int>({ 1 }));

    // Runs a fresh worker with the changed record. mid(3, 3) takes the lines at positions 3 to 5,
    // which name the targets, the case rule and the mode.
    p.applyToIdentifiers = false;
    p.caseSensitivity = 0;
    p.mode = 0;
    QCOMPARE(runRecorded(new SelectWithTokensWorkerClass(nullptr, &p))
                 .linesOfType(LogListModel::Parameter)
                 .mid(3, 3),
        QStringList({ "apply to : annotation values with labels : \"Symbol\"",
            "case sensitivity: case insensitive", "mode: contains" }));
    // With the labels cleared, the line names the identifiers alone and has no part about
    // annotation values.
    p.applyToIdentifiers = true;
    p.annotationLabels.clear();
    QCOMPARE(runRecorded(new SelectWithTokensWorkerClass(nullptr, &p))
                 .linesOfType(LogListModel::Parameter)
                 .at(3),
        QStringLiteral("apply to : identifiers"));
}

// A stopped run must still emit its finished signal and close the brackets it opened, or listeners
// would stay in the middle of a change.
void TestSelectWithTokens::aStopClosesTheBracketsAndChangesNothing()
{
    const QSharedPointer<BaseDataset> dataset = rows({ "a", "b", "c" });
    Parameters p = everyRow(dataset, { "a" }, 1, 1);
    RecordedChanges changes;
    auto *worker = new SelectWithTokensWorkerClass(nullptr, &p);
    recordChanges(worker, changes);
    // The request goes to the thread in which this callback runs, so it reaches the worker only if
    // the callback runs in the worker's thread. It is made as soon as the first progress entry,
    // the start, has been recorded.
    const RecordedRun run = runRecorded(worker, [](const RecordedRun &r) {
        if (r.progress.size() == 1)
            QThread::currentThread()->requestInterruption();
    });
    QVERIFY(run.finished);
    QCOMPARE(changes.brackets,
        QStringList(
            { "matrix begin", "annotations begin row", "annotations end row", "matrix end" }));
    QCOMPARE(run.progress, QStringList({ "start 0 Selecting identifiers 0 3" }));
    // A completed run with token "a" would leave row 0 alone, so three selected rows show that the
    // old selection was kept.
    QCOMPARE(dataset->header(BaseMatrix::row).indexes(true), QList<int>({ 0, 1, 2 }));
    // No closing lines after a stop.
    for (const QString &line : run.lines)
        QVERIFY2(line.startsWith(QLatin1String("3|")), qPrintable(line));
}

// Compares the worker with a plain double loop over QString::compare, on 20 random draws with both
// case settings, 40 runs in all. The loop defines the right answer; the worker may reach it in
// another way.
void TestSelectWithTokens::exactMatchingEqualsTheComparisonLoop()
{
    // Texts that QString::compare treats as equal without case ("ς", "σ", "Σ") and texts that it
    // keeps apart ("Straße", "STRASSE"), among plain mixed-case ones.
    const QStringList pool
        = { "ς", "σ", "Σ", "Straße", "STRASSE", "strasse", "ß", "SS", "ss", "abc", "ABC", "aBc",
              "x", "X", "Ǆ", "ǅ", "ǆ", "İ", "i", "I", "ı", "\U00010400", "\U00010428", "" };
    // The fixed seed yields the same texts on each run, so a failing round can be repeated.
    QRandomGenerator random(20201003);
    // Joins two entries of the pool. As the pool holds an empty text, the result can also be a
    // single entry or empty.
    const auto text = [&] {
        return pool.at(random.bounded(pool.size())) + pool.at(random.bounded(pool.size()));
    };
    // With distinct set, a text drawn before is thrown away and drawn again, so the loop ends only
    // if the pool can supply n different texts. Pairs of its 24 entries give far more than the 30
    // asked for. Spellings that differ in case count as different.
    const auto draw = [&](int n, bool distinct) {
        QStringList texts;
        while (texts.size() < n) {
            const QString t = text();
            if (!distinct || !texts.contains(t))
                texts.append(t);
        }
        return texts;
    };

    for (int round = 0; round < 20; ++round) {
        // Distinct identifiers, so that each position has its own label value.
        const QStringList identifiers = draw(30, true);
        // Position i of the symbols belongs to position i of the identifiers. Symbols and tokens
        // may repeat, which brings in duplicate tokens.
        const QStringList symbols = draw(30, false);
        const QStringList tokens = draw(25, false);
        for (int caseSensitivity : { 0, 1 }) {
            const Qt::CaseSensitivity cs
                = caseSensitivity ? Qt::CaseSensitive : Qt::CaseInsensitive;
            // The comparison loop as written out: first equal token of the identifier, else the
            // first equal token of each label value.
            QList<int> expectedSelected;
            QSet<QString> matched;
            // The order of the tokens matters when case is ignored: for the value "aBc" and the
            // tokens "abc", "ABC" just "abc" is recorded as matched, and "ABC" ends among the
            // unmatched.
            const auto firstEqual = [&](const QString &value) {
                for (const QString &token : tokens)
                    if (value.compare(token, cs) == 0)
                        return token;
                return QString();
            };
            // A yes or no of its own is needed because firstEqual returns a null text when nothing
            // matches, and a null text compares equal to an empty token, which the draw can
            // produce.
            const auto isToken = [&](const QString &value) {
                for (const QString &token : tokens)
                    if (value.compare(token, cs) == 0)
                        return true;
                return false;
            };
            for (int i = 0; i < identifiers.size(); ++i) {
                if (isToken(identifiers.at(i))) {
                    matched.insert(firstEqual(identifiers.at(i)));
                    expectedSelected.append(i);
                } else if (isToken(symbols.at(i))) {
                    matched.insert(firstEqual(symbols.at(i)));
                    expectedSelected.append(i);
                }
            }
            // Goes through the token list and not through a set, so an unmatched token given twice
            // is listed twice, while the matched tokens come from a set and appear once.
            QStringList unmatched;
            for (const QString &token : tokens)
                if (!matched.contains(token))
                    unmatched.append(token);
            std::sort(unmatched.begin(), unmatched.end());
            QStringList matchedList(matched.cbegin(), matched.cend());
            // A QSet has no defined order, so the texts are sorted before they are compared with a
            // log line.
            std::sort(matchedList.begin(), matchedList.end());
            QStringList expectedLines = { "0|number of identifiers selected: "
                + QString::number(expectedSelected.size()) };
            if (!unmatched.isEmpty())
                expectedLines.append("1|the following tokens could not be matched ("
                    + QString::number(unmatched.size()) + "): " + quotedList(unmatched));
            expectedLines.append("0|the following tokens could be matched ("
                + QString::number(matchedList.size()) + "): " + quotedList(matchedList));

            // Each run gets a new dataset, because the worker changes the selection in the one it
            // is given.
            const QSharedPointer<BaseDataset> dataset = rows(identifiers, symbols);
            Parameters p = everyRow(dataset, tokens, 1, caseSensitivity);
            p.annotationLabels = QStringList({ "Symbol" });
            const RecordedRun run = runRecorded(new SelectWithTokensWorkerClass(nullptr, &p));
            QVERIFY(run.finished);
            QCOMPARE(dataset->header(BaseMatrix::row).indexes(true), expectedSelected);
            // Takes as many lines from the end as are expected, two or three. An unexpected line
            // about unmatched tokens would move into this window and fail the comparison.
            QStringList closing = run.lines.mid(run.lines.size() - expectedLines.size());
            QCOMPARE(closing, expectedLines);
        }
    }
    // The texts Qt's comparison treats alike meet, the others stay apart.
    QCOMPARE(
        SelectWithTokensWorkerClass::caseFolded("ς"), SelectWithTokensWorkerClass::caseFolded("Σ"));
    // Folding must not expand "ß" to "ss", or this pair would meet where QString::compare keeps it
    // apart.
    QVERIFY(SelectWithTokensWorkerClass::caseFolded("Straße")
        != SelectWithTokensWorkerClass::caseFolded("STRASSE"));
}

// The kind is the index in the delimiter combo box: 0 takes the custom text, 2 a space, 3 a line
// feed and 5 a run of white space. The custom columns matter for kind 0.
void TestSelectWithTokens::theDialogSplitsTheTokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<bool>("customCaseSensitive");
    QTest::addColumn<QStringList>("tokens");

    // An empty text gives no token at all, not one empty token.
    QTest::newRow("empty") << "" << 5 << "" << false << QStringList();
    QTest::newRow("white space runs")
        << "a  b\n\nc" << 5 << "" << false << QStringList({ "a", "b", "c" });
    QTest::newRow("space keeps duplicates")
        << "y x y z" << 2 << "" << false << QStringList({ "y", "x", "y", "z" });
    // Cutting at line feeds leaves " a", "b " and empty parts. The empty parts are dropped, but
    // the spaces inside the others stay.
    QTest::newRow("line feed, nothing trimmed") << " a\nb \n\n"
                                                << 3 << "" << false << QStringList({ " a", "b " });
    QTest::newRow("custom, case insensitive")
        << "aXbxc" << 0 << "x" << false << QStringList({ "a", "b", "c" });
    // Just the small "x" cuts here, so "aXb" stays whole; the row before ignores case and cuts at
    // "X" too.
    QTest::newRow("custom, case sensitive")
        << "aXbxc" << 0 << "x" << true << QStringList({ "aXb", "c" });
    // An empty custom delimiter is not refused: it cuts between the characters.
    QTest::newRow("custom empty") << "abc" << 0 << "" << false << QStringList({ "a", "b", "c" });
}

// Sets the text and the three delimiter widgets first and asks for the parameters last, so the
// record reflects the widgets as the table row wants them.
void TestSelectWithTokens::theDialogSplitsTheTokens()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, custom);
    QFETCH(bool, customCaseSensitive);
    QFETCH(QStringList, tokens);

    SelectWithTokensDialog dialog(nullptr, QStringLiteral("Select with tokens"),
        QStringLiteral("selectWithTokensDialog"), rows({ "a" }), false);
    dialog.tokensBlock()->pointerToInternalTextEdit()->setPlainText(text);
    SelectDelimiterBuildingBlockWidget *delimiter = dialog.delimiterBlock();
    delimiter->pointerToInternalComboBox()->setCurrentIndex(kind);
    delimiter->pointerToInternalLineEdit()->setText(custom);
    delimiter->pointerToInternalCheckBox()->setChecked(customCaseSensitive);
    QCOMPARE(static_cast<Parameters *>(dialog.parameters())->tokens, tokens);
}

// Rows and columns carry different annotation labels, so the lists show which orientation the
// dialog is working with.
void TestSelectWithTokens::theDialogFillsTheRecord()
{
    const QSharedPointer<BaseDataset> dataset = rows({ "g1", "g2" }, { "p", "q" });
    dataset->annotations(BaseMatrix::row)
        .appendValue(QStringLiteral("g1"), QStringLiteral("Name"), QVariant("n"));
    dataset->annotations(BaseMatrix::column)
        .appendValue(QStringLiteral("c"), QStringLiteral("Batch"), QVariant("x"));
    SelectWithTokensDialog dialog(nullptr, QStringLiteral("Select with tokens"),
        QStringLiteral("selectWithTokensDialog"), dataset, false);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Corvala 5 - Select with tokens"));
    QCOMPARE(dialog.identifiersBlock()->notSelectedModel()->itemsIdentifierAndNumber().first,
        QStringList({ "g1", "g2" }));
    // The labels are expected in the order in which they were added, not sorted, and "Name" is
    // offered although just one row has a value for it.
    QCOMPARE(dialog.annotationLabelsBlock()->notSelectedModel()->itemsIdentifierAndNumber().first,
        QStringList({ "Symbol", "Name" }));

    // A click, unlike setting a value in code, takes the path of a user. Both lists must then be
    // refilled from the columns.
    dialog.orientationBlock()
        ->findChild<QAbstractButton *>(QStringLiteral("checkBox_column"))
        ->click();
    QCOMPARE(dialog.identifiersBlock()->notSelectedModel()->itemsIdentifierAndNumber().first,
        QStringList({ "c" }));
    QCOMPARE(dialog.annotationLabelsBlock()->notSelectedModel()->itemsIdentifierAndNumber().first,
        QStringList({ "Batch" }));
    QCOMPARE(dialog.annotationLabelsBlock()->selectedModel()->rowCount(), 0);

    // The chosen entries are written straight into the models, as names with their indexes,
    // instead of being moved over from the list of entries not chosen.
    dialog.identifiersBlock()->selectedModel()->setItemsIdentifierAndNumber({ "c" }, { 0 });
    dialog.annotationLabelsBlock()->selectedModel()->setItemsIdentifierAndNumber(
        { "Batch" }, { 0 });
    dialog.modeBlock()->pointerToInternalComboBox()->setCurrentText(QStringLiteral("Exact match"));
    dialog.caseSensitivityBlock()->pointerToInternalComboBox()->setCurrentText(
        QStringLiteral("Case sensitive"));
    dialog.applyToIdentifiersBlock()->pointerToInternalComboBox()->setCurrentText(
        QStringLiteral("Disabled"));
    dialog.delimiterBlock()->pointerToInternalComboBox()->setCurrentIndex(2);
    dialog.tokensBlock()->pointerToInternalTextEdit()->setPlainText(QStringLiteral("x y"));

    // Copies the record, so the checks below work on one snapshot taken after the last widget was
    // set.
    const Parameters record = *static_cast<Parameters *>(dialog.parameters());
    QCOMPARE(record.baseDataset, dataset);
    QCOMPARE(record.orientation, BaseMatrix::column);
    QCOMPARE(record.identifiersAndIndexes.first, QStringList({ "c" }));
    QCOMPARE(record.annotationLabels, QStringList({ "Batch" }));
    QCOMPARE(record.mode, 1);
    QCOMPARE(record.caseSensitivity, 1);
    QVERIFY(!record.applyToIdentifiers);
    QCOMPARE(record.tokens, QStringList({ "x", "y" }));
}

// Supplies main() with an application object. The moc include after it is needed because a class
// with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestSelectWithTokens)
#include "tst_selectwithtokens.moc"
