/*
 * Tests selection by regular expression at two levels: the worker that decides which rows or
 * columns stay selected, and the dialog that collects the parameters for it. The worker tests fill
 * a parameter record by hand, run the worker through a recorder, and compare the resulting
 * selection, log lines, progress and change signals. The dialog test works the widgets and checks
 * the record they produce. Compact text forms of filters and small datasets built by helpers keep
 * the cases readable as table rows.
 */
#include "../dialogs/testdialog.h"
#include "../io/recordedworkerrun.h"
#include "recordedchanges.h"

#include "dataset.h"
#include "header.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "selectregularexpressionfiltersbuildingblockwidget.h"
#include "selectwithregularexpressiondialog.h"
#include "selectwithregularexpressionworkerclass.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using Filter = SelectWithRegularExpressionWorkerClass::Filter;
using Parameters = SelectWithRegularExpressionWorkerClass::Parameters;

namespace {

// "<R|O>|<syntax>|<cs|ci>|<label>|<pattern>", syntax one of regexp, wildcard, fixed.
Filter filter(const QString &text)
{
    // Empty parts are kept by the split, so "O|regexp|cs||.*" gives an empty label at index 3 and
    // the pattern ".*" at index 4. A pattern cannot itself contain the separator, because only the
    // text up to the next one would be used.
    const QStringList parts = text.split(QLatin1Char('|'));
    const QHash<QString, QRegExp::PatternSyntax> syntaxes = { { "regexp", QRegExp::RegExp2 },
        { "wildcard", QRegExp::Wildcard }, { "fixed", QRegExp::FixedString } };
    Filter f;
    // Anything other than "R" counts as optional, and below, anything other than "cs" as case
    // insensitive.
    f.mode = parts.at(0) == QLatin1String("R") ? 1 : 0;
    f.annotationLabel = parts.at(3);
    f.regExp = QRegExp(parts.at(4),
        parts.at(2) == QLatin1String("cs") ? Qt::CaseSensitive : Qt::CaseInsensitive,
        syntaxes.value(parts.at(1)));
    return f;
}

// Rows with the given identifiers; "Symbol" values where `symbols` holds a text (null: none).
QSharedPointer<BaseDataset> rows(const QStringList &identifiers, const QStringList &symbols = {})
{
    QSharedPointer<BaseDataset> dataset(new Dataset<int>());
    dataset->setName(QStringLiteral("D"));
    dataset->header(BaseMatrix::column).append(QStringList({ "c" }));
    for (int r = 0; r < identifiers.size(); ++r) {
        dataset->appendVector<int>(identifiers.at(r), { r }, BaseMatrix::row);
        // value() returns a null string past the end of the list, so leaving out the symbols gives
        // a dataset without annotations. A null entry skips just that row, while an empty but
        // non-null text would be stored.
        if (!symbols.value(r).isNull())
            dataset->annotations(BaseMatrix::row)
                .appendValue(identifiers.at(r), QStringLiteral("Symbol"), QVariant(symbols.at(r)));
    }
    return dataset;
}

// Passing true limits the result to selected entries; the numbers are positions in the whole
// header, not among the selected ones.
QList<int> selectedIndexes(const BaseDataset &dataset, BaseMatrix::Orientation orientation)
{
    return dataset.header(orientation).indexes(true);
}

} // namespace

class TestSelectWithRegularExpression : public QObject
{
    Q_OBJECT

private slots:
    // Clearing the settings once is enough here, since a single test builds a dialog and the
    // others hand their parameters straight to the worker.
    void initTestCase();
    void candidatesPassingTheFiltersEndSelected_data();
    void candidatesPassingTheFiltersEndSelected();
    void theFiltersAreLoggedAndTheEditIsBracketed();
    void aStopClosesTheBracketsAndChangesNothing();
    void theDialogFillsTheRecord();
};

void TestSelectWithRegularExpression::initTestCase()
{
    TestSettings::setUpApplication();
    TestSettings::clear();
}

void TestSelectWithRegularExpression::candidatesPassingTheFiltersEndSelected_data()
{
    QTest::addColumn<QStringList>("identifiers");
    QTest::addColumn<QStringList>("symbols");
    QTest::addColumn<QList<int>>("candidates");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QList<int>>("selected");

    // Without a filter nothing counts as passing, so even the candidates end deselected.
    QTest::newRow("no filter") << QStringList({ "abc", "xyz" }) << QStringList()
                               << QList<int>({ 0, 1 }) << QStringList() << QList<int>();
    QTest::newRow("no candidate") << QStringList({ "abc", "xyz" }) << QStringList() << QList<int>()
                                  << QStringList({ "O|regexp|cs||.*" }) << QList<int>();
    // "abc" meets the required filter and stays selected although the optional "x" does not match
    // it; "xyz" fails the required one and is out.
    QTest::newRow("required, then optional")
        << QStringList({ "abc", "xyz" }) << QStringList() << QList<int>({ 0, 1 })
        << QStringList({ "R|regexp|cs||a.*", "O|regexp|cs||x" }) << QList<int>({ 0 });
    // The order is turned round: a match on the optional filter does not save "x" from failing the
    // required filter after it.
    QTest::newRow("optional, then failing required")
        << QStringList({ "x" }) << QStringList() << QList<int>({ 0 })
        << QStringList({ "O|regexp|cs||x", "R|regexp|cs||a.*" }) << QList<int>();
    // With optional filters only, one match is enough: "a" meets the first, "c" the second, "b"
    // neither.
    QTest::newRow("optional alone")
        << QStringList({ "a", "b", "c" }) << QStringList() << QList<int>({ 0, 1, 2 })
        << QStringList({ "O|regexp|cs||a", "O|regexp|cs||c" }) << QList<int>({ 0, 2 });
    // The pattern has to cover the whole value, so "ab" does not select "abc".
    QTest::newRow("whole value") << QStringList({ "abc" }) << QStringList() << QList<int>({ 0 })
                                 << QStringList({ "O|regexp|cs||ab" }) << QList<int>();
    QTest::newRow("fixed string, case insensitive")
        << QStringList({ "ABC" }) << QStringList() << QList<int>({ 0 })
        << QStringList({ "O|fixed|ci||abc" }) << QList<int>({ 0 });
    QTest::newRow("fixed string, case sensitive")
        << QStringList({ "ABC" }) << QStringList() << QList<int>({ 0 })
        << QStringList({ "O|fixed|cs||abc" }) << QList<int>();
    QTest::newRow("wildcard") << QStringList({ "abc", "bcd" }) << QStringList()
                              << QList<int>({ 0, 1 }) << QStringList({ "O|wildcard|cs||a*" })
                              << QList<int>({ 0 });
    // g1 has no "Symbol" value and is treated as empty, which the empty pattern matches; g2 has
    // "p" and is not matched.
    QTest::newRow("empty pattern on a label")
        << QStringList({ "g1", "g2" }) << QStringList({ QString(), "p" }) << QList<int>({ 0, 1 })
        << QStringList({ "O|regexp|cs|Symbol|" }) << QList<int>({ 0 });
    QTest::newRow("label value") << QStringList({ "g1", "g2" }) << QStringList({ "q", "p" })
                                 << QList<int>({ 0, 1 }) << QStringList({ "R|regexp|cs|Symbol|p" })
                                 << QList<int>({ 1 });
    // Row 2 has the same identifier as the candidate in row 0 but must end deselected, so the
    // choice goes by index and not by name.
    QTest::newRow("duplicates, one a candidate")
        << QStringList({ "A", "B", "A" }) << QStringList() << QList<int>({ 0 })
        << QStringList({ "O|regexp|cs||A" }) << QList<int>({ 0 });
}

void TestSelectWithRegularExpression::candidatesPassingTheFiltersEndSelected()
{
    QFETCH(QStringList, identifiers);
    QFETCH(QStringList, symbols);
    QFETCH(QList<int>, candidates);
    QFETCH(QStringList, filters);
    QFETCH(QList<int>, selected);

    const QSharedPointer<BaseDataset> dataset = rows(identifiers, symbols);
    // Everything starts selected: what is not chosen must end deselected.
    QCOMPARE(dataset->header(BaseMatrix::row).count(true), identifiers.size());
    Parameters p;
    p.baseDataset = dataset;
    p.orientation = BaseMatrix::row;
    for (int index : candidates)
        p.identifiersAndIndexes.first.append(identifiers.at(index));
    // The two lists run in parallel: the identifier at a position belongs to the index at the same
    // position.
    p.identifiersAndIndexes.second = candidates;
    for (const QString &text : filters)
        p.filters.append(filter(text));

    // The worker is given the address of the local record, which stays in scope until the run has
    // returned.
    const RecordedRun run = runRecorded(new SelectWithRegularExpressionWorkerClass(nullptr, &p));
    QVERIFY(run.finished);
    QCOMPARE(selectedIndexes(*dataset, BaseMatrix::row), selected);
    // The other dimension is left alone.
    QCOMPARE(dataset->header(BaseMatrix::column).count(true), 1);
}

void TestSelectWithRegularExpression::theFiltersAreLoggedAndTheEditIsBracketed()
{
    const QSharedPointer<BaseDataset> dataset = rows({ "abc", "xyz" });
    // Leaves three columns of which only c and c2 are candidates, so c3 shows what happens to a
    // column that was never offered.
    dataset->header(BaseMatrix::column).append(QStringList({ "c2", "c3" }));
    Parameters p;
    p.baseDataset = dataset;
    p.orientation = BaseMatrix::column;
    p.identifiersAndIndexes = { { "c", "c2" }, { 0, 1 } };
    p.filters
        = { filter("R|regexp|cs||a.*"), filter("O|wildcard|ci|Symbol|x"), filter("O|fixed|cs||c") };
    RecordedChanges changes;
    auto *worker = new SelectWithRegularExpressionWorkerClass(nullptr, &p);
    // Connected before the run, as the first bracket would otherwise be missed.
    recordChanges(worker, changes);
    const RecordedRun run = runRecorded(worker);

    QCOMPARE(run.title, QStringLiteral("Select with regular expression"));
    QCOMPARE(run.linesOfType(LogListModel::Parameter),
        QStringList({ "dataset: \"D\"", "orientation: column", "number of identifiers selected: 2",
            "sequence of filters to apply:",
            "filter 1\tapply to : identifiers\tmode : Required\tpattern : a.*\tpattern syntax : "
            "regular expression\tcase sensitivity : case sensitive",
            "filter 2\tapply to : annotation values with label \"Symbol\"\tmode : "
            "Optional\tpattern : x\tpattern syntax : wildcard\tcase sensitivity : case "
            "insensitive",
            "filter 3\tapply to : identifiers\tmode : Optional\tpattern : c\tpattern syntax : "
            "fixed string\tcase sensitivity : case sensitive" }));
    // Equal to the number of parameter lines above, so the run logs nothing of another type.
    QCOMPARE(run.lines.size(), 7);
    // The annotation change is nested inside the matrix change, and each begin has its end in
    // reverse order.
    QCOMPARE(changes.brackets,
        QStringList({ "matrix begin", "annotations begin column", "annotations end column",
            "matrix end" }));
    // One update follows each candidate, so two candidates give 1 and then 2 before the stop
    // entry.
    QCOMPARE(run.progress,
        QStringList({ "start 0 Selecting identifiers 0 2", "update 0 1", "update 0 2", "stop 0" }));
    // No column passes the required filter; the rows are untouched.
    QCOMPARE(dataset->header(BaseMatrix::column).count(true), 0);
    QCOMPARE(dataset->header(BaseMatrix::row).count(true), 2);
}

void TestSelectWithRegularExpression::aStopClosesTheBracketsAndChangesNothing()
{
    const QSharedPointer<BaseDataset> dataset = rows({ "a", "b", "c" });
    Parameters p;
    p.baseDataset = dataset;
    p.orientation = BaseMatrix::row;
    p.identifiersAndIndexes = { { "a", "b", "c" }, { 0, 1, 2 } };
    p.filters = { filter("R|regexp|cs||a") };
    RecordedChanges changes;
    auto *worker = new SelectWithRegularExpressionWorkerClass(nullptr, &p);
    recordChanges(worker, changes);
    // Asked to stop while the first candidate is tested.
    const RecordedRun run = runRecorded(worker, [](const RecordedRun &r) {
        // One progress entry means that only the start has been recorded. The request goes to the
        // thread this callback runs in, so it has to be the thread in which the worker checks for
        // interruption.
        if (r.progress.size() == 1)
            QThread::currentThread()->requestInterruption();
    });
    QVERIFY(run.finished);
    QCOMPARE(changes.brackets,
        QStringList(
            { "matrix begin", "annotations begin row", "annotations end row", "matrix end" }));
    // An interrupted run records neither an update nor a stop entry after the start.
    QCOMPARE(run.progress, QStringList({ "start 0 Selecting identifiers 0 3" }));
    // A full run would have kept only row 0, so three selected rows show that no partial result
    // was applied.
    QCOMPARE(selectedIndexes(*dataset, BaseMatrix::row), QList<int>({ 0, 1, 2 }));
}

void TestSelectWithRegularExpression::theDialogFillsTheRecord()
{
    const QSharedPointer<BaseDataset> dataset = rows({ "g1", "g2" }, { "p", "q" });
    // Deselects g1 so that the list of offered identifiers can differ from the full header.
    dataset->header(BaseMatrix::row).setSelectionStatus(0, false);
    dataset->annotations(BaseMatrix::column)
        .appendValue(QStringLiteral("c"), QStringLiteral("Batch"), QVariant("x"));
    SelectWithRegularExpressionDialog dialog(nullptr,
        QStringLiteral("Select with regular expression"),
        QStringLiteral("selectWithRegularExpressionDialog"), dataset, true);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Corvala 5 - Select with regular expression"));

    // Shown selected only: g2 alone is offered, nothing is chosen.
    ItemSelectorModel *offered = dialog.identifiersBlock()->notSelectedModel();
    QCOMPARE(offered->itemsIdentifierAndNumber().first, QStringList({ "g2" }));
    // The number is the position in the dataset: g2 keeps 1 even though it is the only entry
    // offered.
    QCOMPARE(offered->itemsIdentifierAndNumber().second, QList<int>({ 1 }));
    QCOMPARE(dialog.identifiersBlock()->selectedModel()->rowCount(), 0);

    SelectRegularExpressionFiltersBuildingBlockWidget *filters = dialog.filtersBlock();
    auto *table = filters->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    QTest::mouseClick(
        filters->findChild<QToolButton *>(QStringLiteral("toolButton_add")), Qt::LeftButton);
    auto *applyOn = qobject_cast<QComboBox *>(table->cellWidget(0, 4));
    QCOMPARE(applyOn->itemText(1), QStringLiteral("Values for row annotation label: Symbol"));

    // Switching to columns refills both the candidates and the filters' targets.
    dialog.orientationBlock()
        ->findChild<QAbstractButton *>(QStringLiteral("checkBox_column"))
        ->click();
    QCOMPARE(offered->itemsIdentifierAndNumber().first, QStringList({ "c" }));
    // The combo box fetched before the switch is still in use, so the orientation change has to
    // refill it in place and not replace it.
    QCOMPARE(applyOn->itemText(1), QStringLiteral("Values for column annotation label: Batch"));
    // Chosen only after the switch, because refilling puts the target back on the identifiers.
    applyOn->setCurrentIndex(1);
    QTest::keyClicks(qobject_cast<QLineEdit *>(table->cellWidget(0, 1)), QStringLiteral("x"));
    dialog.identifiersBlock()->selectedModel()->setItemsIdentifierAndNumber({ "c" }, { 0 });

    // The cast is unchecked and relies on this dialog handing out exactly this parameter type. The
    // record is copied so that the checks work on a fixed state.
    const Parameters record = *static_cast<Parameters *>(dialog.parameters());
    QCOMPARE(record.baseDataset, dataset);
    QCOMPARE(record.orientation, BaseMatrix::column);
    QCOMPARE(record.identifiersAndIndexes.first, QStringList({ "c" }));
    QCOMPARE(record.identifiersAndIndexes.second, QList<int>({ 0 }));
    QCOMPARE(record.filters.size(), 1);
    QCOMPARE(record.filters.at(0).annotationLabel, QStringLiteral("Batch"));
    QCOMPARE(record.filters.at(0).regExp.pattern(), QStringLiteral("x"));
}

QTEST_MAIN(TestSelectWithRegularExpression)
#include "tst_selectwithregularexpression.moc"
