/*
 * Checks through its widgets how a dialog for descriptive statistics fills its lists, collects the
 * distinct values of the chosen variables, and saves and restores its settings. The tests build a
 * small dataset by hand, open the dialog on it, move entries between its lists by drag-and-drop
 * payloads, and compare the lists or the resulting parameters with expectations worked out from
 * the fixture. Values arrive asynchronously, so a test has to wait for the collection to end
 * before it reads them. The dialogs share one settings identifier, so the stored settings are
 * cleared before each test. The program can also run as its own child process, which does the
 * collection under a process limit and reports the result as text.
 */
#include "calculatedescriptivesdialog.h"
#include "calculatedescriptivesworkerclass.h"
#include "comboboxbuildingblockwidget.h"
#include "descriptivesfixtures.h"
#include "dialogs/testdialog.h"
#include "hangguard.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "processlimitchild.h"
#include "selectdirectorybuildingblockwidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

using Pair = PairOfQStringListAndIntList;
using Parameters = CalculateDescriptivesWorkerClass::Parameters;

namespace {

const QString settingsIdentifier = QStringLiteral("calculateDescriptivesDialog");

// Rows r1..r3 with "symbol"; columns c1..c4 with "type" = b, a, "", B and "batch". The values
// 7, 8 and 9 occur only in r2.
QSharedPointer<BaseDataset> threeByFour()
{
    auto dataset = DescriptivesFixtures::dataset(
        QMetaType::Double, { { 1, 2, 3, 4 }, { 7, 7, 8, 9 }, { 1, 1, 2, 2 } });
    // A null fixture goes back before the annotations are touched, so a caller can check it with
    // QVERIFY.
    if (!dataset)
        return dataset;
    auto &rows = dataset->annotations(BaseMatrix::row);
    // Each row's symbol is its own name in capitals, so r2 gets R2 and a test can tell identifiers
    // from annotation values.
    for (const QString r : { "r1", "r2", "r3" })
        rows.appendValue(r, QStringLiteral("symbol"), QVariant(r.toUpper()));
    auto &columns = dataset->annotations(BaseMatrix::column);
    const QStringList types { "b", "a", "", "B" };
    // This gives c1 b/0, c2 a/1, c3 an empty type/0 and c4 B/1. The empty type and the capital B
    // are there to test filtering and sort order.
    for (int i = 0; i < 4; ++i) {
        const QString c = QStringLiteral("c%1").arg(i + 1);
        columns.appendValue(c, QStringLiteral("type"), QVariant(types.at(i)));
        columns.appendValue(c, QStringLiteral("batch"), QVariant(i % 2));
    }
    return dataset;
}

// The caller owns the dialog. Ending its scope destroys it, which the settings test relies on
// before it looks at the stored keys. The fixed identifier lets a later dialog restore what an
// earlier one saved.
std::unique_ptr<CalculateDescriptivesDialog> makeDialog(
    const QSharedPointer<BaseDataset> &dataset, bool selectedOnly = false)
{
    return std::make_unique<CalculateDescriptivesDialog>(nullptr,
        QStringLiteral("Calculate descriptives"), settingsIdentifier, dataset, selectedOnly);
}

// Looks the block up by object name. The role must match the end of that name exactly: findChild
// returns null for an unknown name, and callers use the result unchecked.
ItemsSelectorBuildingBlockWidget *selector(QDialog &dialog, const char *role)
{
    return dialog.findChild<ItemsSelectorBuildingBlockWidget *>(
        QStringLiteral("itemsSelectorBuildingBlockWidget_") + QLatin1String(role));
}

QComboBox *subsetCombo(QDialog &dialog)
{
    return dialog
        .findChild<ComboBoxBuildingBlockWidget *>(
            QStringLiteral("comboBoxBuildingBlockWidget_annotationLabelDefiningItemSubsets"))
        ->pointerToInternalComboBox();
}

QStringList comboItems(QComboBox *comboBox)
{
    QStringList items;
    for (int i = 0; i < comboBox->count(); ++i)
        items.append(comboBox->itemText(i));
    return items;
}

// The first part of the pair holds the identifiers in list order, the second their numbers. For
// variables and items the number is the position in the dataset's header, which differs from the
// list row once some entries are filtered out.
Pair notSelected(ItemsSelectorBuildingBlockWidget *block)
{
    return block->notSelectedModel()->itemsIdentifierAndNumber();
}

Pair selected(ItemsSelectorBuildingBlockWidget *block)
{
    return block->selectedModel()->itemsIdentifierAndNumber();
}

// Moves one entry as a view's move drop does: the payload goes in first, then the dragged row
// leaves its model. targetRow -1 appends.
void moveEntry(
    ItemSelectorModel *from, const QString &identifier, ItemSelectorModel *to, int targetRow = -1)
{
    // Takes the first match. An identifier that is absent, for instance because it was already
    // moved, gives -1 and fails the next check.
    const int row = from->itemsIdentifierAndNumber().first.indexOf(identifier);
    QVERIFY2(row >= 0, qPrintable(identifier));
    // The index has to be persistent because source and target may be the same model. Moving
    // "count" from row 1 to row 0 of mean, count gives count, mean, count for a moment; the index
    // then points to row 2, and removing that leaves count, mean. The old row number 1 would
    // remove "mean" instead.
    const QPersistentModelIndex dragged(from->index(row));
    // The caller owns what mimeData() returns, so the unique_ptr frees it after the drop.
    std::unique_ptr<QMimeData> data(from->mimeData({ from->index(row) }));
    QVERIFY(to->dropMimeData(data.get(), Qt::MoveAction, targetRow, 0, QModelIndex()));
    QVERIFY(from->removeRows(dragged.row(), 1));
}

// Moves the entries one at a time and appends each, so the selected list keeps the order given
// here and not that of the source list: c4, c2 stays c4, c2. Each move is a change of its own to
// which the dialog may react.
void choose(ItemsSelectorBuildingBlockWidget *block, const QStringList &identifiers)
{
    for (const QString &identifier : identifiers)
        moveEntry(block->notSelectedModel(), identifier, block->selectedModel());
}

// The entry goes to the end of the available list, not back to its former place.
void unchoose(ItemsSelectorBuildingBlockWidget *block, const QString &identifier)
{
    moveEntry(block->selectedModel(), identifier, block->notSelectedModel());
}

// For comparisons where order doesn't matter. Duplicates vanish too, so a value listed twice goes
// unnoticed here.
QSet<QString> asSet(const QStringList &list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

// The distinct values of all three rows: r1 gives 1 to 4, r2 adds 7 to 9, and r3 adds nothing new.
const QSet<QString> allValues { "1", "2", "3", "4", "7", "8", "9" };

// The values are collected in the pool and shown through the event loop.
bool waitForValues(CalculateDescriptivesDialog &dialog)
{
    // The deadline turns a collection that never ends into a false result instead of a hang.
    QDeadlineTimer deadline(HangGuard::ms);
    // qWait keeps the event loop running while it waits. A plain sleep would block the delivery of
    // the result and so the end of the collection.
    while (dialog.collectingValues() && !deadline.hasExpired())
        QTest::qWait(5);
    // Asks the dialog again instead of the deadline, so a result that arrives during the last wait
    // still counts.
    return !dialog.collectingValues();
}

// Set in the child that collects the values where no thread starts.
const char noThreadVariable[] = "CORVALA_TEST_VALUES_WITHOUT_THREADS";

// The child, as a user of its own under a process limit its threads fill: the values of r2
// asked for and waited for; says them, or that they never came.
[[noreturn]] void collectWithoutThreads(int &argc, char **argv)
{
    QApplication application(argc, argv);
    TestSettings::setUpApplication();
    // The dialog is built before the limit is set, so that the limit bears on the collection and
    // not on the construction.
    auto dialog = makeDialog(threeByFour());
    // A zero is reported as a missing limit. Otherwise a run with threads available could pass for
    // one without them.
    if (leaveRoomForThreads(0) == 0)
        sayAndExit("no limit");
    choose(selector(*dialog, "descriptives"), { "count" });
    choose(selector(*dialog, "variables"), { "r2" });
    if (!waitForValues(*dialog))
        sayAndExit("never collected");
    // The values are joined with spaces, so the parent can compare order and content in one
    // string.
    sayAndExit(notSelected(selector(*dialog, "values")).first.join(QLatin1Char(' ')).toUtf8());
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name. The dialogs are local to each test; what could carry over between tests
// is the stored settings.
class TestCalculateDescriptivesDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSettings::setUpApplication();
    }
    // Runs before each test function and each data row. Without it, the orientation or
    // descriptives saved by one dialog would be restored in the next test and change its starting
    // lists.
    void init()
    {
        TestSettings::clear();
    }

    void listsFollowTheOrientation();
    void selectedOnlyOffersSelectedIdentifiersWithHeaderIndexes();
    void valuesSelectorFollowsCountAndPercentage();
    void valuesFollowTheChosenVariables_data();
    void valuesFollowTheChosenVariables();
    void valuesOfAnEmptyMatrix();
    void notANumberIsOneValue_data();
    void notANumberIsOneValue();
    void remembersOnlyItsOwnChoices();
    void valuesComeWhereNoThreadStarts();
};

void TestCalculateDescriptivesDialog::listsFollowTheOrientation()
{
    const auto dataset = threeByFour();
    QVERIFY(dataset);
    auto dialog = makeDialog(dataset);
    QCOMPARE(dialog->windowTitle(), QString("Corvala 5 - Calculate descriptives"));
    auto *variables = selector(*dialog, "variables");
    auto *items = selector(*dialog, "items");
    auto *subsets = selector(*dialog, "itemSubsetIdentifiers");
    auto *labels = selector(*dialog, "annotationLabelsDefiningAnnotationValuesForVariables");
    QComboBox *combo = subsetCombo(*dialog);

    QCOMPARE(notSelected(variables), Pair({ "r1", "r2", "r3" }, { 0, 1, 2 }));
    QCOMPARE(notSelected(items), Pair({ "c1", "c2", "c3", "c4" }, { 0, 1, 2, 3 }));
    // The empty first entry means that no label defines subsets, and it is the initial choice. The
    // subset labels come from the items' annotations, while the label list checked below comes
    // from the variables' annotations.
    QCOMPARE(comboItems(combo), QStringList({ "", "type", "batch" }));
    QCOMPARE(combo->currentText(), QString());
    QCOMPARE(notSelected(labels).first, QStringList("symbol"));
    QVERIFY(notSelected(subsets).first.isEmpty());

    // Empty values are left out; the rest in code-unit order.
    combo->setCurrentText("type");
    // By code unit, capital B sorts before a and b. The numbers count positions in this sorted
    // list, not columns: B belongs to c4 but gets 0.
    QCOMPARE(notSelected(subsets), Pair({ "B", "a", "b" }, { 0, 1, 2 }));
    // These choices give the change of orientation something to discard; the checks after the
    // click expect both selections to be empty.
    choose(subsets, { "a" });
    choose(variables, { "r2" });

    // With columns as variables, the two sides swap roles: the rows become the items, and "symbol"
    // moves from the annotation labels to the subset labels.
    dialog->findChild<QCheckBox *>("checkBox_column")->click();
    QCOMPARE(notSelected(variables), Pair({ "c1", "c2", "c3", "c4" }, { 0, 1, 2, 3 }));
    QVERIFY(selected(variables).first.isEmpty());
    QCOMPARE(notSelected(items), Pair({ "r1", "r2", "r3" }, { 0, 1, 2 }));
    QCOMPARE(comboItems(combo), QStringList({ "", "symbol" }));
    QCOMPARE(notSelected(labels).first, QStringList({ "type", "batch" }));
    QVERIFY(notSelected(subsets).first.isEmpty() && selected(subsets).first.isEmpty());

    combo->setCurrentText("symbol");
    QCOMPARE(notSelected(subsets).first, QStringList({ "R1", "R2", "R3" }));
    const auto *p = static_cast<Parameters *>(dialog->parameters());
    QCOMPARE(p->orientation, BaseMatrix::column);
    QCOMPARE(p->annotationLabelDefiningItemSubsets, QString("symbol"));
}

void TestCalculateDescriptivesDialog::selectedOnlyOffersSelectedIdentifiersWithHeaderIndexes()
{
    const auto dataset = threeByFour();
    QVERIFY(dataset);
    // Deselects r2 and c1, which the dialog must then leave out because it is opened for selected
    // identifiers only.
    dataset->header(BaseMatrix::row).setSelectionStatus(1, false);
    dataset->header(BaseMatrix::column).setSelectionStatus(0, false);
    auto dialog = makeDialog(dataset, true);
    auto *variables = selector(*dialog, "variables");
    auto *items = selector(*dialog, "items");
    auto *subsets = selector(*dialog, "itemSubsetIdentifiers");

    // The numbers remain header positions, so r3 keeps 2 although it is now the second entry.
    QCOMPARE(notSelected(variables), Pair({ "r1", "r3" }, { 0, 2 }));
    QCOMPARE(notSelected(items), Pair({ "c2", "c3", "c4" }, { 1, 2, 3 }));
    subsetCombo(*dialog)->setCurrentText("type");
    // Type b is gone because only the deselected c1 has it.
    QCOMPARE(notSelected(subsets).first, QStringList({ "B", "a" }));

    choose(variables, { "r3" });
    // Chosen against header order on purpose; the parameters must keep c4 before c2, with the
    // indexes 3 and 1.
    choose(items, { "c4", "c2" });
    choose(subsets, { "a" });
    choose(selector(*dialog, "descriptives"), { "count" });
    // The values come from the chosen variable r3 alone.
    auto *values = selector(*dialog, "values");
    QVERIFY(waitForValues(*dialog));
    QCOMPARE(notSelected(values).first, QStringList({ "1", "2" }));
    choose(values, { "2" });

    const auto *p = static_cast<Parameters *>(dialog->parameters());
    QCOMPARE(p->baseDataset, dataset);
    QCOMPARE(p->orientation, BaseMatrix::row);
    QCOMPARE(p->selectedVariableIdentifiersAndIndexes, Pair({ "r3" }, { 2 }));
    QCOMPARE(p->selectedItemIdentifiersAndIndexes, Pair({ "c4", "c2" }, { 3, 1 }));
    QCOMPARE(p->annotationLabelDefiningItemSubsets, QString("type"));
    QCOMPARE(p->itemSubsetIdentifiers, QStringList("a"));
    QCOMPARE(p->selectedDescriptives, QStringList("count"));
    QCOMPARE(p->selectedValues, QStringList("2"));
    QVERIFY(p->annotationLabelsDefiningAnnotationValuesForVariables.isEmpty());
    QVERIFY(p->exportDirectory.isEmpty());
}

void TestCalculateDescriptivesDialog::valuesSelectorFollowsCountAndPercentage()
{
    auto dialog = makeDialog(threeByFour());
    auto *descriptives = selector(*dialog, "descriptives");
    auto *values = selector(*dialog, "values");
    choose(selector(*dialog, "variables"), { "r1", "r2", "r3" });
    QCOMPARE(notSelected(descriptives).first.size(), 17);
    // Without count or percentage among the chosen descriptives, the values selector stays
    // disabled and empty, even with every variable chosen.
    QVERIFY(!values->isEnabled());
    QVERIFY(notSelected(values).first.isEmpty());

    choose(descriptives, { "percentage" });
    QVERIFY(waitForValues(*dialog));
    QVERIFY(values->isEnabled());
    QCOMPARE(asSet(notSelected(values).first), allValues);
    // Chosen so that removing "percentage" has a selected value to drop; the parameters must then
    // hold none.
    choose(values, { "7" });
    unchoose(descriptives, "percentage");
    QVERIFY(!values->isEnabled());
    QVERIFY(static_cast<Parameters *>(dialog->parameters())->selectedValues.isEmpty());

    // "mean" goes first so that "count" ends up at row 1 and can be moved ahead of it below.
    choose(descriptives, { "mean", "count" });
    QVERIFY(waitForValues(*dialog));
    choose(values, { "1", "2" });
    QCOMPARE(
        static_cast<Parameters *>(dialog->parameters())->selectedValues, QStringList({ "1", "2" }));
    // Reordering the chosen descriptives refills the values and drops their selection.
    moveEntry(descriptives->selectedModel(), "count", descriptives->selectedModel(), 0);
    QCOMPARE(selected(descriptives).first, QStringList({ "count", "mean" }));
    // The reordering starts a new collection, so the list has to be awaited again before it is
    // read.
    QVERIFY(waitForValues(*dialog));
    QVERIFY(values->isEnabled());
    QVERIFY(selected(values).first.isEmpty());
    QCOMPARE(asSet(notSelected(values).first), allValues);
}

void TestCalculateDescriptivesDialog::valuesFollowTheChosenVariables_data()
{
    QTest::addColumn<bool>("byColumn");
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QStringList>("expected");
    // By hand from the fixture, in the order of first appearance.
    QTest::newRow("none") << false << QStringList() << QStringList();
    QTest::newRow("r2") << false << QStringList({ "r2" }) << QStringList({ "7", "8", "9" });
    // r3 contributes 1 and 2, then r1 adds 3 and 4; values already seen are not repeated.
    QTest::newRow("r3 then r1") << false << QStringList({ "r3", "r1" })
                                << QStringList({ "1", "2", "3", "4" });
    QTest::newRow("column c2") << true << QStringList({ "c2" }) << QStringList({ "2", "7", "1" });
    // With columns as variables, the order of appearance runs row by row, taking the chosen
    // columns in the order of choice: r1 gives 4, 1, then r2 gives 9, 7, then r3 gives 2 and a
    // repeated 1. Going column by column would give 4, 9, 2, 1, 7.
    QTest::newRow("columns c4, c1") << true << QStringList({ "c4", "c1" })
                                    << QStringList({ "4", "1", "9", "7", "2" });
}

void TestCalculateDescriptivesDialog::valuesFollowTheChosenVariables()
{
    QFETCH(bool, byColumn);
    QFETCH(QStringList, variables);
    QFETCH(QStringList, expected);
    auto dialog = makeDialog(threeByFour());
    if (byColumn)
        dialog->findChild<QCheckBox *>("checkBox_column")->click();
    // "count" is chosen before any variable, so a collection is already under way when the
    // variables change. The list shown at the end must belong to the latest choice.
    choose(selector(*dialog, "descriptives"), { "count" });
    // Collected away from the GUI thread: nothing is shown until the result is back.
    QVERIFY(dialog->collectingValues());
    QVERIFY(!selector(*dialog, "values")->isEnabled());
    choose(selector(*dialog, "variables"), variables);
    QVERIFY(waitForValues(*dialog));
    QCOMPARE(notSelected(selector(*dialog, "values")).first, expected);
    QVERIFY(selector(*dialog, "values")->isEnabled());

    // A new orientation leaves no variable chosen, and so no value.
    dialog->findChild<QCheckBox *>(byColumn ? "checkBox_row" : "checkBox_column")->click();
    QVERIFY(waitForValues(*dialog));
    QVERIFY(notSelected(selector(*dialog, "values")).first.isEmpty());
}

void TestCalculateDescriptivesDialog::valuesOfAnEmptyMatrix()
{
    const auto empty = DescriptivesFixtures::dataset(QMetaType::Double, {});
    QVERIFY(empty);
    auto dialog = makeDialog(empty);
    // QStringList("") is a list with one empty string: only the "no label" entry is offered, as
    // there are no annotations.
    QCOMPARE(comboItems(subsetCombo(*dialog)), QStringList(""));
    choose(selector(*dialog, "descriptives"), { "count" });
    QVERIFY(waitForValues(*dialog));
    // The selector is enabled although it has nothing to offer, because enabling depends on the
    // finished collection and not on finding values.
    QVERIFY(selector(*dialog, "values")->isEnabled());
    QVERIFY(notSelected(selector(*dialog, "values")).first.isEmpty());
}

void TestCalculateDescriptivesDialog::notANumberIsOneValue_data()
{
    QTest::addColumn<int>("typeId");
    QTest::addColumn<bool>("byColumn");
    QTest::addColumn<QList<QVariantList>>("rows");
    const double nan = std::nan("");
    // Variable r1 (or c1) holds 1, NaN, 2, NaN in this order; the other one only 5.
    const QList<QVariantList> asRow { { 1, nan, 2, nan }, { 5, 5, 5, 5 } };
    // The transpose of asRow, so that c1 holds the same sequence as r1 and one expectation serves
    // both orientations.
    const QList<QVariantList> asColumn { { 1, 5 }, { nan, 5 }, { 2, 5 }, { nan, 5 } };
    QTest::newRow("double row") << int(QMetaType::Double) << false << asRow;
    QTest::newRow("double column") << int(QMetaType::Double) << true << asColumn;
    // Repeats the row case with float as the element type; the expected text is the same.
    QTest::newRow("float row") << int(QMetaType::Float) << false << asRow;
}

void TestCalculateDescriptivesDialog::notANumberIsOneValue()
{
    QFETCH(int, typeId);
    QFETCH(bool, byColumn);
    QFETCH(QList<QVariantList>, rows);
    const auto dataset = DescriptivesFixtures::dataset(typeId, rows);
    QVERIFY(dataset);
    auto dialog = makeDialog(dataset);
    if (byColumn)
        dialog->findChild<QCheckBox *>("checkBox_column")->click();
    // NaN compares unequal to itself, so a search for duplicates by == alone would list it twice
    // here. The test requires a single "nan", at the place where it first occurs.
    choose(selector(*dialog, "descriptives"), { "count" });
    choose(selector(*dialog, "variables"), { byColumn ? "c1" : "r1" });
    QVERIFY(waitForValues(*dialog));
    // By hand: in the order of first appearance, NaN once however often it occurs.
    QCOMPARE(notSelected(selector(*dialog, "values")).first, QStringList({ "1", "nan", "2" }));
}

void TestCalculateDescriptivesDialog::remembersOnlyItsOwnChoices()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const auto dataset = threeByFour();
    {
        // The inner scope destroys this dialog before the stored keys are read. It makes choices
        // of both kinds: orientation, directory and descriptives are to be remembered; the
        // variable and the subset label are not.
        auto dialog = makeDialog(dataset);
        dialog->findChild<QCheckBox *>("checkBox_column")->click();
        dialog->findChild<SelectDirectoryBuildingBlockWidget *>()
            ->pointerToInternalLineEdit()
            ->setText(directory.path());
        choose(selector(*dialog, "descriptives"), { "median", "mean" });
        choose(selector(*dialog, "variables"), { "c2" });
        subsetCombo(*dialog)->setCurrentText("symbol");
    }
    const QString block = settingsIdentifier + QLatin1Char('_');
    const QString selectorGroup = QStringLiteral("/itemsSelectorBuildingBlockWidget/");
    // The complete set of keys. Of the item selectors, only the descriptives one stores its lists;
    // the others add just their splitter state.
    QStringList expected {
        settingsIdentifier + "/geometry", block + "/orientationBuildingBlockWidget/checkId",
        block + "d_selectOutputDirectory/selectDirectoryBuildingBlockWidget/currentDirectory",
        block + "itemsSelectorBuildingBlockWidget_descriptives" + selectorGroup
            + "itemsNotSelected",
        block + "itemsSelectorBuildingBlockWidget_descriptives" + selectorGroup + "itemsSelected",
        block + "itemsSelectorBuildingBlockWidget_descriptives" + selectorGroup + "splitter/state"
    };
    for (const char *role : { "variables", "items", "itemSubsetIdentifiers",
             "annotationLabelsDefiningAnnotationValuesForVariables", "values" })
        expected.append(block + "itemsSelectorBuildingBlockWidget_" + QLatin1String(role)
            + selectorGroup + "splitter/state");
    // Sorted to match the order in which the keys are compared. The comparison is exact, so any
    // key the dialog newly stores has to be added above.
    expected.sort();
    QCOMPARE(TestSettings::keys(QString()), expected);

    {
        // A second dialog on the same dataset starts in column orientation, with c2 back among the
        // available variables.
        auto dialog = makeDialog(dataset);
        QCOMPARE(notSelected(selector(*dialog, "variables")).first,
            QStringList({ "c1", "c2", "c3", "c4" }));
        QCOMPARE(dialog->findChild<SelectDirectoryBuildingBlockWidget *>()
                     ->pointerToInternalLineEdit()
                     ->text(),
            directory.path());
        QCOMPARE(
            selected(selector(*dialog, "descriptives")).first, QStringList({ "median", "mean" }));
        QCOMPARE(subsetCombo(*dialog)->currentText(), QString());
        // The restored median and mean do not call for values, so the selector is disabled until
        // "count" is added below.
        QVERIFY(!selector(*dialog, "values")->isEnabled());
        // Saved when this dialog goes out of scope, so that the third dialog starts with "count"
        // already chosen.
        choose(selector(*dialog, "descriptives"), { "count" });
    }
    // A restored "count" enables the values once collected; with no variable chosen yet there
    // are none.
    auto dialog = makeDialog(dataset);
    QVERIFY(waitForValues(*dialog));
    QVERIFY(selector(*dialog, "values")->isEnabled());
    QVERIFY(notSelected(selector(*dialog, "values")).first.isEmpty());
    // The restored orientation is column: c2 holds 2, 7 and 1.
    choose(selector(*dialog, "variables"), { "c2" });
    QVERIFY(waitForValues(*dialog));
    QCOMPARE(notSelected(selector(*dialog, "values")).first, QStringList({ "2", "7", "1" }));
    const auto *p = static_cast<Parameters *>(dialog->parameters());
    // The order of choice survives two rounds of saving and restoring: "count" was added last and
    // comes last.
    QCOMPARE(p->selectedDescriptives, QStringList({ "median", "mean", "count" }));
    QCOMPARE(p->exportDirectory, directory.path());
}

// Where no thread can be started (ulimit -u), the values are still collected: a pool task whose
// thread the pool could not create would never have run.
void TestCalculateDescriptivesDialog::valuesComeWhereNoThreadStarts()
{
    // Filled when the child cannot be run as needed on this system; the test is then skipped, not
    // failed.
    QString skipReason;
    const QString said
        = runChildAsUserOfItsOwn(noThreadVariable, HangGuard::childMs / 1000, &skipReason);
    if (!skipReason.isEmpty())
        QSKIP(qPrintable(skipReason));
    // r2 of the fixture holds 7, 7, 8 and 9.
    QCOMPARE(said, QStringLiteral("7 8 9"));
}

int main(int argc, char *argv[])
{
    // Must come before the QApplication below: a process may have only one, and the child creates
    // its own. The call does not return, so the child never runs the tests.
    if (qEnvironmentVariableIsSet(noThreadVariable))
        collectWithoutThreads(argc, argv);
    QApplication application(argc, argv);
    TestCalculateDescriptivesDialog test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_calculatedescriptivesdialog.moc"
