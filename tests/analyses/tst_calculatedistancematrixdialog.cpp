/*
 * Opens the distance matrix dialog on small in-memory projects and checks what its selectors
 * offer, how its blocks react to one another and which parameters it hands back. Each test builds
 * a Projects object, opens a dialog on that model, sets the combo boxes through their internal
 * pointers and compares the selectors, the Ok button or the parameter record. The dialog works on
 * the address of the model, so Projects is declared before the dialog and outlives it. Settings go
 * to a temporary directory and are emptied before each test, because a stored index influences how
 * the dialog opens.
 */
#include "calculatedistancematrixdialog.h"
#include "calculatedistancematrixworkerclass.h"
#include "comboboxbuildingblockwidget.h"
#include "dataset.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "pairofqstringlistandintlist.h"
#include "project.h"
#include "projectlistmodel.h"
#include "spinboxbuildingblockwidget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Parameters = CalculateDistanceMatrixWorkerClass::Parameters;

namespace {

// Also the prefix of the dialog's settings keys: storedIndexBeyondTheListOpensOnTheFirst builds
// its key from it, so the dialog must be opened with the same string.
const QString identifier = QStringLiteral("calculateDistanceMatrixDialog");

// Every cell is 1.0, as the tests compare identifiers and never values. The dataset is returned as
// a raw pointer for the caller to insert into a model.
BaseDataset *newDataset(const QString &name, const QStringList &rows, const QStringList &columns)
{
    auto *dataset = new Dataset<double>();
    dataset->setName(name);
    // The columns are named first; each row then brings columns.count() values, one for each name.
    dataset->header(BaseMatrix::column).append(columns);
    for (const QString &row : rows)
        dataset->appendVector<double>(row, QVector<double>(columns.count(), 1.0), BaseMatrix::row);
    return dataset;
}

// P1 holds A (a0, a1 by x0..x2) and B (b0 by y0, y1; y1 deselected, shown selected only);
// P2 holds C (c0..c2 by z0).
struct Projects
{
    ProjectListModel model;

    // Without datasets the two projects still exist but are empty, which is the state
    // noDatasetDisablesOk needs.
    explicit Projects(bool withDatasets = true)
    {
        for (const QString &name : { QStringLiteral("P1"), QStringLiteral("P2") }) {
            auto *project = new Project;
            project->setName(name);
            // Inserting at rowCount() appends, so P1 gets row 0 and P2 row 1, the rows looked up
            // below.
            model.insertProject(model.rowCount(), project);
        }
        if (!withDatasets)
            return;
        // Taken after both projects are in place: a plain QModelIndex is not updated when rows are
        // inserted beside it later.
        const QModelIndex p1 = model.index(0, 0);
        const QModelIndex p2 = model.index(1, 0);
        model.insertBaseDataset(0, newDataset("A", { "a0", "a1" }, { "x0", "x1", "x2" }), p1);
        BaseDataset *b = newDataset("B", { "b0" }, { "y0", "y1" });
        // Index 1 is y1, the second column of B.
        b->header(BaseMatrix::column).setSelectionStatus(1, false);
        model.insertBaseDataset(1, b, p1);
        // The check state is set through the model, so B must already have its place, row 1 under
        // P1.
        model.setData(model.index(1, 0, p1), int(Qt::Checked), Qt::CheckStateRole);
        model.insertBaseDataset(0, newDataset("C", { "c0", "c1", "c2" }, { "z0" }), p2);
    }
};

std::unique_ptr<CalculateDistanceMatrixDialog> openDialog(const Projects &projects)
{
    return std::make_unique<CalculateDistanceMatrixDialog>(
        nullptr, QStringLiteral("Calculate distance matrix"), identifier, &projects.model);
}

// Identifiers still open for selection, in the order of the model; a comparison with a list
// therefore checks the order too. The second half of the pair, the indexes, is left out.
QStringList offered(ItemsSelectorBuildingBlockWidget *selector)
{
    return selector->notSelectedModel()->itemsIdentifierAndNumber().first;
}

QStringList chosen(ItemsSelectorBuildingBlockWidget *selector)
{
    return selector->selectedModel()->itemsIdentifierAndNumber().first;
}

// Relies on the dialog having a button box with an Ok button; findChild would otherwise give null.
QPushButton *okButton(QDialog &dialog)
{
    return dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}

// The cast is unchecked and holds only as long as the dialog's record is of the worker's
// Parameters type. The tests call this once the blocks are set and use the reference while the
// dialog is alive.
Parameters &recordOf(CalculateDistanceMatrixDialog &dialog)
{
    return *static_cast<Parameters *>(dialog.parameters());
}

} // namespace

class TestCalculateDistanceMatrixDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before each test function and again for each of its data rows.
    void init();
    void listsEveryDatasetOfEveryProject_data();
    void listsEveryDatasetOfEveryProject();
    void permutationsSpinBoxFollowsFunctionAndPValues_data();
    void permutationsSpinBoxFollowsFunctionAndPValues();
    void changingOneDatasetRefillsOnlyItsSelectors();
    void sameDatasetTwiceAndRecord();
    void noDatasetDisablesOk();
    void storedIndexBeyondTheListOpensOnTheFirst();

private:
    // The directory is deleted with the test object, so it lasts for all tests and leaves no
    // settings behind.
    QTemporaryDir d_settingsDir;
};

void TestCalculateDistanceMatrixDialog::initTestCase()
{
    QVERIFY(d_settingsDir.isValid());
    // The format, path and both names must be set before the first QSettings object is made: the
    // default constructor takes its format, file and location from them, and setPath does not
    // affect existing objects.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, d_settingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    registerPairOfQStringListAndIntList();
}

void TestCalculateDistanceMatrixDialog::init()
{
    // Removes what an earlier test stored, such as the index 5 of the last test, so that each
    // dialog opens with its defaults.
    QSettings().clear();
}

void TestCalculateDistanceMatrixDialog::listsEveryDatasetOfEveryProject_data()
{
    // Position in one flat list over all projects: the two datasets of P1 take 0 and 1, so C, the
    // first of P2, is 2.
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("P1 - A") << 0 << QStringList { "a0", "a1" } << QStringList { "x0", "x1", "x2" };
    // B is shown selected only: its deselected y1 is not offered.
    QTest::newRow("P1 - B") << 1 << QStringList { "b0" } << QStringList { "y0" };
    QTest::newRow("P2 - C") << 2 << QStringList { "c0", "c1", "c2" } << QStringList { "z0" };
}

void TestCalculateDistanceMatrixDialog::listsEveryDatasetOfEveryProject()
{
    QFETCH(int, index);
    QFETCH(QStringList, variables);
    QFETCH(QStringList, items);

    Projects projects;
    const auto dialog = openDialog(projects);
    // The part before the dash is the application name set in initTestCase.
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Corvala 5 - Calculate distance matrix"));
    // Both dataset blocks list the same datasets, and each has to fill its own pair of selectors.
    for (int number = 1; number <= 2; ++number) {
        QComboBox *combo = dialog->datasetBlock(number)->pointerToInternalComboBox();
        QStringList names;
        for (int i = 0; i < combo->count(); ++i)
            names.append(combo->itemText(i));
        QCOMPARE(names, QStringList({ "P1 - A", "P1 - B", "P2 - C" }));
        // If the box already stands at this index no change is signalled, so that row checks that
        // the selectors were filled on opening.
        combo->setCurrentIndex(index);
        QCOMPARE(offered(dialog->variablesSelector(number)), variables);
        QCOMPARE(offered(dialog->itemsSelector(number)), items);
    }
}

void TestCalculateDistanceMatrixDialog::permutationsSpinBoxFollowsFunctionAndPValues_data()
{
    QTest::addColumn<QString>("pValues");
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("enabled");

    // The names come from the worker, so a function added there is covered here too: with p-values
    // disabled, no function may enable the spin box.
    for (const QString &function : CalculateDistanceMatrixWorkerClass::distanceFunctionNames())
        QTest::addRow("Disabled, %s", qPrintable(function)) << "Disabled" << function << false;
    // With p-values enabled the function decides: the Pearson and Spearman rows leave the box
    // disabled, the distance rows enable it.
    QTest::newRow("Enabled, Pearson") << "Enabled" << "Pearson" << false;
    QTest::newRow("Enabled, Spearman pairwise")
        << "Enabled" << "Spearman (pairwise complete method)" << false;
    QTest::newRow("Enabled, Distance covariance") << "Enabled" << "Distance covariance" << true;
    QTest::newRow("Enabled, Distance correlation pairwise")
        << "Enabled" << "Distance correlation (pairwise complete method)" << true;
}

void TestCalculateDistanceMatrixDialog::permutationsSpinBoxFollowsFunctionAndPValues()
{
    QFETCH(QString, pValues);
    QFETCH(QString, function);
    QFETCH(bool, enabled);

    Projects projects;
    const auto dialog = openDialog(projects);
    // Start from the opposite state so that the change is what sets it.
    dialog->distanceFunctionBlock()->pointerToInternalComboBox()->setCurrentText(
        enabled ? "Pearson" : "Distance correlation");
    // The p-values are set before the function, so the function change comes last. For "Enabled,
    // Distance covariance" the box is still disabled here, under Pearson, and the next line has to
    // enable it.
    dialog->calculatePValuesBlock()->pointerToInternalComboBox()->setCurrentText(pValues);
    dialog->distanceFunctionBlock()->pointerToInternalComboBox()->setCurrentText(function);
    // A combo box that is not editable ignores setCurrentText with an unknown text; this catches a
    // misspelt name that would leave the previous function in place.
    QCOMPARE(dialog->distanceFunctionBlock()->pointerToInternalComboBox()->currentText(), function);
    QCOMPARE(dialog->numberOfPermutationsBlock()->pointerToInternalSpinBox()->isEnabled(), enabled);
    QCOMPARE(dialog->numberOfPermutationsBlock()->pointerToInternalLabel()->isEnabled(), enabled);
}

void TestCalculateDistanceMatrixDialog::changingOneDatasetRefillsOnlyItsSelectors()
{
    Projects projects;
    const auto dialog = openDialog(projects);
    // Selects the first offered variable and the first offered item of one dataset, each with its
    // header index. Both offers must hold at least one entry, as first() on an empty list is not
    // allowed.
    const auto selectFirst = [&dialog](int number) {
        auto *variables = dialog->variablesSelector(number);
        const QPair<QStringList, QList<int>> offer
            = variables->notSelectedModel()->itemsIdentifierAndNumber();
        variables->selectedModel()->setItemsIdentifierAndNumber(
            { offer.first.first() }, { offer.second.first() });
        auto *items = dialog->itemsSelector(number);
        const QPair<QStringList, QList<int>> itemOffer
            = items->notSelectedModel()->itemsIdentifierAndNumber();
        items->selectedModel()->setItemsIdentifierAndNumber(
            { itemOffer.first.first() }, { itemOffer.second.first() });
    };
    // Both blocks start on A, so each dataset now has a0 and x0 selected.
    selectFirst(1);
    selectFirst(2);

    // Dataset 1 moves from A to C. Its old selection a0 and x0 does not exist in C and must go,
    // while dataset 2 keeps its own.
    dialog->datasetBlock(1)->pointerToInternalComboBox()->setCurrentIndex(2);
    QCOMPARE(offered(dialog->variablesSelector(1)), QStringList({ "c0", "c1", "c2" }));
    QVERIFY(chosen(dialog->variablesSelector(1)).isEmpty());
    QVERIFY(chosen(dialog->itemsSelector(1)).isEmpty());
    QCOMPARE(chosen(dialog->variablesSelector(2)), QStringList("a0"));
    QCOMPARE(chosen(dialog->itemsSelector(2)), QStringList("x0"));

    // Switching the orientation of dataset 2 swaps what its two selectors offer.
    selectFirst(1);
    // The slot is called by name through the meta-object system. invokeMethod returns false if the
    // name or argument type does not match, so a renamed slot fails here.
    QVERIFY(QMetaObject::invokeMethod(dialog.get(), "orientationDataset2Changed",
        Q_ARG(BaseMatrix::Orientation, BaseMatrix::column)));
    QCOMPARE(offered(dialog->variablesSelector(2)), QStringList({ "x0", "x1", "x2" }));
    QCOMPARE(offered(dialog->itemsSelector(2)), QStringList({ "a0", "a1" }));
    QVERIFY(chosen(dialog->variablesSelector(2)).isEmpty());
    QCOMPARE(chosen(dialog->variablesSelector(1)), QStringList("c0"));
}

void TestCalculateDistanceMatrixDialog::sameDatasetTwiceAndRecord()
{
    Projects projects;
    const auto dialog = openDialog(projects);
    dialog->datasetBlock(1)->pointerToInternalComboBox()->setCurrentIndex(2);
    dialog->datasetBlock(2)->pointerToInternalComboBox()->setCurrentIndex(2);
    // The index belongs to the identifier: c1 is row 1 of C. Only variables 1 and items 2 are
    // filled, so the record also shows that the other selections stay empty.
    dialog->variablesSelector(1)->selectedModel()->setItemsIdentifierAndNumber({ "c1" }, { 1 });
    dialog->itemsSelector(2)->selectedModel()->setItemsIdentifierAndNumber({ "z0" }, { 0 });
    dialog->distanceFunctionBlock()->pointerToInternalComboBox()->setCurrentText("Spearman");
    dialog->calculatePValuesBlock()->pointerToInternalComboBox()->setCurrentText("Disabled");
    // Ok needs datasets but not complete selections: items 1 are still empty, and the worker is
    // what refuses that.
    QVERIFY(okButton(*dialog)->isEnabled());

    const Parameters &p = recordOf(*dialog);
    QVERIFY(p.d_dataset1);
    QCOMPARE(p.d_dataset1->name(), QStringLiteral("C"));
    // Choosing one dataset in both blocks gives the same pointer twice, not two copies.
    QCOMPARE(p.d_dataset1, p.d_dataset2);
    QCOMPARE(p.d_variables1.first, QStringList("c1"));
    QCOMPARE(p.d_variables1.second, QList<int>({ 1 }));
    QCOMPARE(p.d_items2.first, QStringList("z0"));
    QVERIFY(p.d_items1.first.isEmpty());
    QCOMPARE(p.d_distanceFunction, QStringLiteral("Spearman"));
    QVERIFY(!p.d_calculatePValues);
    // Not set by this test: with empty settings this is the value the dialog opens with.
    QCOMPARE(p.d_numberOfPermutations, 1000);
    QVERIFY(p.d_exportDirectory.isEmpty());
}

void TestCalculateDistanceMatrixDialog::noDatasetDisablesOk()
{
    Projects projects(false);
    const auto dialog = openDialog(projects);
    // An empty combo box has no current item, which Qt reports as -1.
    QCOMPARE(dialog->datasetBlock(1)->pointerToInternalComboBox()->currentIndex(), -1);
    QVERIFY(!okButton(*dialog)->isEnabled());
    // The record can be read without a dataset; its two dataset pointers are then null.
    const Parameters &p = recordOf(*dialog);
    QVERIFY(!p.d_dataset1);
    QVERIFY(!p.d_dataset2);
}

void TestCalculateDistanceMatrixDialog::storedIndexBeyondTheListOpensOnTheFirst()
{
    // Written before the dialog is opened, since it is the opening that reads it. With three
    // datasets the valid indexes are 0 to 2, so 5 points past the end.
    QSettings().setValue(identifier
            + "_comboBoxBuildingBlockWidget_dataSet1/comboBoxBuildingBlockWidget/currentIndex",
        5);
    Projects projects;
    const auto dialog = openDialog(projects);
    QCOMPARE(dialog->datasetBlock(1)->pointerToInternalComboBox()->currentIndex(), 0);
    // The selectors must be filled for the fallback dataset as well, not just the combo box reset.
    QCOMPARE(offered(dialog->variablesSelector(1)), QStringList({ "a0", "a1" }));
    QVERIFY(okButton(*dialog)->isEnabled());
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestCalculateDistanceMatrixDialog)
#include "tst_calculatedistancematrixdialog.moc"
