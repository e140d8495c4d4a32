/*
 * Checks that the dialog offers the right choices for a dataset and writes the user's selection
 * into the worker's Parameters. Each test opens its own dialog on a fresh dataset, operates the
 * widgets through the accessors of its building blocks, and then reads the lists offered and the
 * record reached through recordOf. Stored settings are the one state that could pass from test to
 * test, and init clears them.
 */
#include "comboboxbuildingblockwidget.h"
#include "createscatterplotswithrankonxaxisdialog.h"
#include "createscatterplotswithrankonxaxisworkerclass.h"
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

using Parameters = CreateScatterPlotsWithRankOnXAxisWorkerClass::Parameters;

namespace {

// The dialog has no parent, so the returned unique_ptr is its only owner and closes it at the end
// of the test.
std::unique_ptr<CreateScatterPlotsWithRankOnXAxisDialog> openDialog(
    const QSharedPointer<BaseDataset> &dataset)
{
    return std::make_unique<CreateScatterPlotsWithRankOnXAxisDialog>(nullptr,
        QStringLiteral("Create scatter plots with rank on x-axis"),
        QStringLiteral("createScatterPlotsWithRankOnXAxisDialog"), dataset, false);
}

// The cast is unchecked: it holds only as long as the dialog's parameters() points to the
// Parameters of this worker class.
Parameters &recordOf(CreateScatterPlotsWithRankOnXAxisDialog &dialog)
{
    return *static_cast<Parameters *>(dialog.parameters());
}

} // namespace

class TestCreateScatterPlotsWithRankOnXAxisDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void blocksFollowTheOrientation();
    void subsetsFollowTheSubsetsLabel();
    void chartType_data();
    void chartType();
};

// Qt Test calls init before each test and each data row, so settings written by an earlier dialog
// or run cannot change what the next one starts with.
void TestCreateScatterPlotsWithRankOnXAxisDialog::init()
{
    QSettings().clear();
}

void TestCreateScatterPlotsWithRankOnXAxisDialog::blocksFollowTheOrientation()
{
    // Variables over columns: the items are the rows, with the labels symbol and group.
    auto dialog = openDialog(makePlotDataset());
    // After the click the two sides swap roles: rank and subsets labels come from the rows, while
    // the alternative variable label comes from the columns, hence "batch".
    clickColumn(dialog->orientationBlock());
    QCOMPARE(offered(dialog->variableSelector()), QStringList({ "c1", "c2", "c3", "c4" }));
    QCOMPARE(offered(dialog->itemSelector()), QStringList({ "A", "B", "C" }));
    // The rank label has no empty entry.
    QCOMPARE(entries(dialog->rankLabelBlock()), QStringList({ "symbol", "group" }));
    QCOMPARE(entries(dialog->subsetsLabelBlock()), QStringList({ "", "symbol", "group" }));
    QCOMPARE(entries(dialog->alternativeVariableLabelBlock()), QStringList({ "", "batch" }));
    QCOMPARE(entries(dialog->chartTypeBlock()), QStringList({ "Cartesian", "Polar" }));
    QCOMPARE(entries(dialog->plotModeBlock()),
        QStringList({ "All variables in single plot", "Each variable in seperate plot" }));
    const Parameters &record = recordOf(*dialog);
    QCOMPARE(record.orientation, BaseMatrix::column);
    // With no empty entry in the list, the first label is already in the record before the user
    // touches the block.
    QCOMPARE(record.annotationLabelDefiningRank, QStringLiteral("symbol"));
    QCOMPARE(record.plotMode, QStringLiteral("All variables in single plot"));
}

void TestCreateScatterPlotsWithRankOnXAxisDialog::subsetsFollowTheSubsetsLabel()
{
    auto dialog = openDialog(makePlotDataset());
    clickColumn(dialog->orientationBlock());
    QComboBox *subsets = dialog->subsetsLabelBlock()->pointerToInternalComboBox();
    subsets->setCurrentText(QStringLiteral("group"));
    // A "g2", C "g1", B none: sorted, without the empty text.
    QCOMPARE(offered(dialog->subsetSelector()), QStringList({ "g1", "g2" }));
    // "g2" has index 1 in the sorted list g1, g2. The selection is made on the model, without
    // mouse events, and must still reach the record.
    dialog->subsetSelector()->selectedModel()->setItemsIdentifierAndNumber({ "g2" }, { 1 });
    QCOMPARE(recordOf(*dialog).subsetIdentifiers, QStringList { "g2" });
    QCOMPARE(recordOf(*dialog).annotationLabelDefiningSubsets, QStringLiteral("group"));
    // Entry 0 is the empty label. Going back to it must clear the offered subsets and also drop
    // "g2", which was already selected; otherwise the record would name a subset without a label.
    subsets->setCurrentIndex(0);
    QCOMPARE(offered(dialog->subsetSelector()), QStringList());
    QCOMPARE(recordOf(*dialog).subsetIdentifiers, QStringList());
}

// The combo box counts from 0 and the record from 1, so the two numbers differ by one in both
// rows.
void TestCreateScatterPlotsWithRankOnXAxisDialog::chartType_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("chartType");
    QTest::newRow("Cartesian") << 0 << 1;
    QTest::newRow("Polar") << 1 << 2;
}

void TestCreateScatterPlotsWithRankOnXAxisDialog::chartType()
{
    QFETCH(int, index);
    QFETCH(int, chartType);
    auto dialog = openDialog(makePlotDataset());
    dialog->chartTypeBlock()->pointerToInternalComboBox()->setCurrentIndex(index);
    QCOMPARE(recordOf(*dialog).chartType, chartType);
}

QTEST_MAIN(TestCreateScatterPlotsWithRankOnXAxisDialog)
#include "tst_createscatterplotswithrankonxaxisdialog.moc"
