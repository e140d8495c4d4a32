/*
 * Checks that the pie plot dialog offers the right choices for the dataset's rows and columns and
 * passes what is chosen to the worker's parameter record. A test opens a dialog on the fixture
 * dataset, drives its blocks through their inner combo boxes and item models, and reads the
 * outcome back through recordOf. The tests share the application's settings store, which carries a
 * choice from one dialog to the next, so init empties it before each test.
 */
#include "comboboxbuildingblockwidget.h"
#include "createpieplotsdialog.h"
#include "createpieplotsworkerclass.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "plotdialogprobes.h"
#include "plotfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSettings>
#include <QtTest>

#include <memory>

using Parameters = CreatePiePlotsWorkerClass::Parameters;

namespace {

std::unique_ptr<CreatePiePlotsDialog> openDialog(const QSharedPointer<BaseDataset> &dataset)
{
    return std::make_unique<CreatePiePlotsDialog>(nullptr, QStringLiteral("Create pie plots"),
        QStringLiteral("createPiePlotsDialog"), dataset, false);
}

// The cast is unchecked, so it holds only for a dialog whose parameters() points to this worker's
// Parameters. Use the reference while the dialog is alive.
Parameters &recordOf(CreatePiePlotsDialog &dialog)
{
    return *static_cast<Parameters *>(dialog.parameters());
}

} // namespace

class TestCreatePiePlotsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void blocksFollowTheOrientation();
    void recordTakesTheBlocks();
    void addValueIsRemembered();
};

void TestCreatePiePlotsDialog::init()
{
    // Without this, the "Disabled" stored by addValueIsRemembered could reach a later run and
    // break the checks that expect "Enabled" on opening.
    QSettings().clear();
}

void TestCreatePiePlotsDialog::blocksFollowTheOrientation()
{
    auto dialog = openDialog(makePlotDataset());
    QCOMPARE(dialog->windowTitle(),
        QStringLiteral("%1 - Create pie plots").arg(QCoreApplication::applicationName()));
    // The dialog opens with rows as variables, so the row labels symbol and group belong to
    // variables and the column label batch to items and subsets.
    QCOMPARE(offered(dialog->variableSelector()), QStringList({ "A", "B", "C" }));
    QCOMPARE(offered(dialog->itemSelector()), QStringList({ "c1", "c2", "c3", "c4" }));
    QCOMPARE(entries(dialog->subsetsLabelBlock()), QStringList({ "", "batch" }));
    QCOMPARE(
        entries(dialog->alternativeVariableLabelBlock()), QStringList({ "", "symbol", "group" }));
    QCOMPARE(entries(dialog->alternativeItemLabelBlock()), QStringList({ "", "batch" }));
    QCOMPARE(entries(dialog->addValueToLabelBlock()), QStringList({ "Enabled", "Disabled" }));
    QCOMPARE(dialog->addValueToLabelBlock()->pointerToInternalComboBox()->currentIndex(), 0);

    // Picks "batch" before the switch, so that the empty subsets label checked in the record below
    // shows a real reset and not just the initial state.
    dialog->subsetsLabelBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
    clickColumn(dialog->orientationBlock());
    QCOMPARE(offered(dialog->variableSelector()), QStringList({ "c1", "c2", "c3", "c4" }));
    QCOMPARE(offered(dialog->itemSelector()), QStringList({ "A", "B", "C" }));
    QCOMPARE(entries(dialog->subsetsLabelBlock()), QStringList({ "", "symbol", "group" }));
    QCOMPARE(entries(dialog->alternativeVariableLabelBlock()), QStringList({ "", "batch" }));
    QCOMPARE(entries(dialog->alternativeItemLabelBlock()), QStringList({ "", "symbol", "group" }));
    QCOMPARE(recordOf(*dialog).annotationLabelDefiningSubsets, QString());
    QCOMPARE(recordOf(*dialog).orientation, BaseMatrix::column);
}

void TestCreatePiePlotsDialog::recordTakesTheBlocks()
{
    const QSharedPointer<BaseDataset> dataset = makePlotDataset();
    auto dialog = openDialog(dataset);
    // C is put ahead of A although its index is higher: the record has to keep the order of
    // choice, with the indexes 2, 0 in step.
    dialog->variableSelector()->selectedModel()->setItemsIdentifierAndNumber(
        { "C", "A" }, { 2, 0 });
    dialog->itemSelector()->selectedModel()->setItemsIdentifierAndNumber({ "c4" }, { 3 });
    dialog->subsetsLabelBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
    // Entry 2 of "", "symbol", "group" is "group"; entry 1 of the item and subsets lists is
    // "batch".
    dialog->alternativeVariableLabelBlock()->pointerToInternalComboBox()->setCurrentIndex(2);
    dialog->alternativeItemLabelBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
    dialog->addValueToLabelBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
    const Parameters &record = recordOf(*dialog);
    // Shared pointers compare by address, so this asks for the same dataset object, not an equal
    // one.
    QCOMPARE(record.baseDataset, dataset);
    QCOMPARE(record.orientation, BaseMatrix::row);
    QCOMPARE(record.variableIdentifiersAndIndexes.first, QStringList({ "C", "A" }));
    QCOMPARE(record.variableIdentifiersAndIndexes.second, QList<int>({ 2, 0 }));
    QCOMPARE(record.itemIdentifiersAndIndexes.second, QList<int>({ 3 }));
    QCOMPARE(record.annotationLabelDefiningSubsets, QStringLiteral("batch"));
    QCOMPARE(record.annotationLabelDefiningAlternativeVariableIdentifier, QStringLiteral("group"));
    QCOMPARE(record.annotationLabelDefiningAlternativeItemIdentifier, QStringLiteral("batch"));
    QCOMPARE(record.addValueToLabel, false);
    dialog->addValueToLabelBlock()->pointerToInternalComboBox()->setCurrentIndex(0);
    QCOMPARE(recordOf(*dialog).addValueToLabel, true);
}

void TestCreatePiePlotsDialog::addValueIsRemembered()
{
    // The temporary dialog is destroyed at the end of this statement, before the second one opens,
    // so the choice can reach the second only through the settings.
    openDialog(makePlotDataset())
        ->addValueToLabelBlock()
        ->pointerToInternalComboBox()
        ->setCurrentIndex(1);
    auto dialog = openDialog(makePlotDataset());
    QCOMPARE(dialog->addValueToLabelBlock()->pointerToInternalComboBox()->currentText(),
        QStringLiteral("Disabled"));
    QCOMPARE(recordOf(*dialog).addValueToLabel, false);
}

QTEST_MAIN(TestCreatePiePlotsDialog)
#include "tst_createpieplotsdialog.moc"
