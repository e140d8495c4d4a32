/*
 * Checks the two dialogs for scatter plots over the genome, one by rank and one by position: which
 * blocks they show and in what order, how blocks react to one another, and what reaches the
 * parameter record. Tests open a dialog on the fixture dataset and change its blocks as a user
 * would. They then compare labels, entries and enabled state, or cast parameters() to the record
 * of the matching worker. The settings are shared between dialogs and are emptied by init before
 * each test.
 */
#include "comboboxbuildingblockwidget.h"
#include "createscatterplotswithgenomicmappingonxaxishomosapiensdialog.h"
#include "createscatterplotswithgenomicmappingonxaxishomosapiensworkerclass.h"
#include "createscatterplotswithgenomicmappingrankonxaxishomosapiensdialog.h"
#include "createscatterplotswithgenomicmappingrankonxaxishomosapiensworkerclass.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "lineeditbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "plotdialogprobes.h"
#include "plotfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QtTest>

#include <memory>

using RankDialog = CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensDialog;
using PositionDialog = CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensDialog;
using RankParameters
    = CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass::Parameters;
using PositionParameters
    = CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass::Parameters;

namespace {

// These texts have to match the combo box entries letter for letter, spelling included, since the
// tests select by them and the record holds the chosen text itself.
const QString singlePlot = QStringLiteral("All variables in single plot");
const QString perVariable = QStringLiteral("Each variable in seperate plot");

std::unique_ptr<RankDialog> openRankDialog(const QSharedPointer<BaseDataset> &dataset)
{
    return std::make_unique<RankDialog>(nullptr,
        QStringLiteral("Create scatter plots with genomic mapping rank on x-axis (Homo Sapiens)"),
        QStringLiteral("createScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensDialog"), dataset,
        false);
}

std::unique_ptr<PositionDialog> openPositionDialog(const QSharedPointer<BaseDataset> &dataset)
{
    return std::make_unique<PositionDialog>(nullptr,
        QStringLiteral("Create scatter plots with genomic mapping on x-axis (Homo Sapiens)"),
        QStringLiteral("createScatterPlotsWithGenomicMappingOnXAxisHomoSapiensDialog"), dataset,
        false);
}

// The label text of each block in grid row order.
QStringList rowLabels(BaseDialog &dialog)
{
    QStringList labels;
    // Stops one short of the row count, so the grid's last row is left out: the 12 labels expected
    // for the rank dialog come from a grid of 13 rows.
    for (int row = 0; row < dialog.d_gridLayout->rowCount() - 1; ++row) {
        QLayoutItem *item = dialog.d_gridLayout->itemAtPosition(row, 0);
        // An empty cell, or a block without a label, adds an empty text instead of being skipped,
        // so that an index into the list stays equal to the grid row.
        const QLabel *label
            = item && item->widget() ? item->widget()->findChild<QLabel *>() : nullptr;
        labels.append(label ? label->text() : QString());
    }
    return labels;
}

} // namespace

class TestCreateScatterPlotsWithGenomicMappingDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void rankDialogBlocksAndRecord();
    void positionDialogRows();
    void separateYAxisBlockFollowsSubsetsAndPlotMode_data();
    void separateYAxisBlockFollowsSubsetsAndPlotMode();
    void separateYAxisTextIsStoredWhileDisabled();
    void prefixIsNeverRemembered();
};

void TestCreateScatterPlotsWithGenomicMappingDialogs::init()
{
    // Choices such as the plot mode are remembered between dialogs; without this the checks on the
    // state at opening would depend on earlier tests.
    QSettings().clear();
}

void TestCreateScatterPlotsWithGenomicMappingDialogs::rankDialogBlocksAndRecord()
{
    // Variables over columns: the items are the rows, with the labels symbol and group.
    auto dialog = openRankDialog(makePlotDataset());
    // Has to come before the checks below: opened on rows, the item labels would be "batch" alone
    // and the variable labels symbol and group.
    clickColumn(dialog->orientationBlock());
    QCOMPARE(offered(dialog->variableSelector()), QStringList({ "c1", "c2", "c3", "c4" }));
    QCOMPARE(offered(dialog->itemSelector()), QStringList({ "A", "B", "C" }));
    // The mapping labels are required: no empty entry.
    QCOMPARE(entries(dialog->chromosomeLabelBlock()), QStringList({ "symbol", "group" }));
    QCOMPARE(entries(dialog->basepairLabelBlock()), QStringList({ "symbol", "group" }));
    QCOMPARE(entries(dialog->subsetsLabelBlock()), QStringList({ "", "symbol", "group" }));
    QCOMPARE(entries(dialog->alternativeVariableLabelBlock()), QStringList({ "", "batch" }));
    QCOMPARE(entries(dialog->chartTypeBlock()), QStringList({ "Cartesian", "Polar" }));
    QCOMPARE(entries(dialog->plotModeBlock()), QStringList({ singlePlot, perVariable }));
    // Row 10 is the plot export block, which keeps its own heading.
    QStringList labels = rowLabels(*dialog);
    // The size is checked before the export row is taken out, so the 11 texts compared below stand
    // for all 12 rows.
    QCOMPARE(labels.size(), 12);
    labels.removeAt(10);
    QCOMPARE(labels,
        QStringList({ "Select orientation", "Select variables", "Select items",
            "Select annotation label defining chromosome mapping",
            "Select annotation label defining basepair mapping",
            "Select annotation label defining subsets (optional)",
            "Select subset identifiers (optional)",
            "Select annotation label defining title (optional)", "Select chart type",
            "Select plot mode", "Select template plot (optional)" }));

    // The chromosome block is left alone, so the record should report its first entry, "symbol",
    // next to the "group" chosen here.
    dialog->basepairLabelBlock()->pointerToInternalComboBox()->setCurrentText("group");
    dialog->chartTypeBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
    // Choosing a label here is what fills the subset selector, so it has to precede any choice of
    // subsets.
    dialog->subsetsLabelBlock()->pointerToInternalComboBox()->setCurrentText("group");
    // A "g2", C "g1", B none: sorted, without the empty text.
    QCOMPARE(offered(dialog->subsetSelector()), QStringList({ "g1", "g2" }));
    // The number 1 is the place of "g2" in the offered list g1, g2.
    dialog->subsetSelector()->selectedModel()->setItemsIdentifierAndNumber({ "g2" }, { 1 });
    const RankParameters &record = *static_cast<RankParameters *>(dialog->parameters());
    QCOMPARE(record.orientation, BaseMatrix::column);
    QCOMPARE(record.annotationLabelDefiningChromosomeMapping, QStringLiteral("symbol"));
    QCOMPARE(record.annotationLabelDefiningBasepairMapping, QStringLiteral("group"));
    QCOMPARE(record.annotationLabelDefiningSubsets, QStringLiteral("group"));
    QCOMPARE(record.subsetIdentifiers, QStringList { "g2" });
    // The record does not hold the combo box index: "Polar" is entry 1 and arrives as 2.
    QCOMPARE(record.chartType, 2);
    QCOMPARE(record.plotMode, singlePlot);
}

void TestCreateScatterPlotsWithGenomicMappingDialogs::positionDialogRows()
{
    auto dialog = openPositionDialog(makePlotDataset());
    const QStringList labels = rowLabels(*dialog);
    // Two rows more than the rank dialog: the separate Y-axis block at row 7 and the prefix block
    // at row 12.
    QCOMPARE(labels.size(), 14);
    // Rows 3 to 8, which place the Y-axis block right after the subset blocks that it depends on.
    QCOMPARE(labels.mid(3, 6),
        QStringList({ "Select annotation label defining chromosome mapping",
            "Select annotation label defining basepair mapping",
            "Select annotation label defining subsets (optional)",
            "Select subset identifiers (optional)", "Create seperate Y-axis for each subset",
            "Select annotation label defining title (optional)" }));
    QCOMPARE(labels.at(12), QStringLiteral("Prefix string to use in plot name (optionale)"));
    QCOMPARE(labels.at(13), QStringLiteral("Select template plot (optional)"));
    // No orientation is clicked in this test, so the dialog is still on rows as it was opened.
    QCOMPARE(entries(dialog->separateYAxisBlock()), QStringList({ "Enabled", "Disabled" }));
    // Items are the columns, with the label batch only.
    QCOMPARE(entries(dialog->chromosomeLabelBlock()), QStringList { "batch" });
    QCOMPARE(entries(dialog->basepairLabelBlock()), QStringList { "batch" });
}

void TestCreateScatterPlotsWithGenomicMappingDialogs::
    separateYAxisBlockFollowsSubsetsAndPlotMode_data()
{
    // The rule in the table: the block is enabled if a subsets label is chosen or all variables
    // share one plot. Of the four combinations, just the one with neither disables it.
    QTest::addColumn<QString>("subsetsLabel");
    QTest::addColumn<QString>("plotMode");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("no subsets, per variable") << "" << perVariable << false;
    QTest::newRow("no subsets, single plot") << "" << singlePlot << true;
    QTest::newRow("subsets, per variable") << "symbol" << perVariable << true;
    QTest::newRow("subsets, single plot") << "symbol" << singlePlot << true;
}

void TestCreateScatterPlotsWithGenomicMappingDialogs::separateYAxisBlockFollowsSubsetsAndPlotMode()
{
    QFETCH(QString, subsetsLabel);
    QFETCH(QString, plotMode);
    QFETCH(bool, enabled);
    auto dialog = openPositionDialog(makePlotDataset());
    // Columns as variables make "symbol" and "group" available as subsets labels. On rows the
    // combo box would offer "batch" alone, and the texts set below would not be found.
    clickColumn(dialog->orientationBlock());
    ComboBoxBuildingBlockWidget *block = dialog->separateYAxisBlock();
    QComboBox *subsets = dialog->subsetsLabelBlock()->pointerToInternalComboBox();
    QComboBox *mode = dialog->plotModeBlock()->pointerToInternalComboBox();
    // Opened on the single plot: enabled; on one plot per variable without subsets: disabled.
    QCOMPARE(mode->currentText(), singlePlot);
    QVERIFY(block->isEnabled());
    mode->setCurrentText(perVariable);
    QVERIFY(!block->isEnabled());

    // Set in both orders, then the label back to none.
    subsets->setCurrentText(subsetsLabel);
    // First order: label, then mode. The mode may already be the wanted one, in which case this
    // changes nothing.
    mode->setCurrentText(plotMode);
    QCOMPARE(block->isEnabled(), enabled);
    // Goes to the other mode and back, because setting a combo box to the entry it already shows
    // sends no change signal. The block is thereby updated by a real change of mode.
    mode->setCurrentText(plotMode == singlePlot ? perVariable : singlePlot);
    mode->setCurrentText(plotMode);
    // Does the same for the label, now as the last change: "symbol" passes through the empty
    // entry, and an empty label passes through "group".
    subsets->setCurrentText(subsetsLabel.isEmpty() ? "group" : "");
    subsets->setCurrentText(subsetsLabel);
    QCOMPARE(block->isEnabled(), enabled);
    subsets->setCurrentIndex(0);
    // Entry 0 is the empty label, so the plot mode alone now decides.
    QCOMPARE(block->isEnabled(), plotMode == singlePlot);
    // Changing the orientation refills the subsets label on its empty entry.
    subsets->setCurrentText(QStringLiteral("group"));
    // "group" was chosen just above to give the refill something to drop. On rows the list is ""
    // and "batch", so the old text has no entry to return to.
    dialog->orientationBlock()->findChild<QCheckBox *>(QStringLiteral("checkBox_row"))->click();
    QCOMPARE(subsets->currentText(), QString());
    QCOMPARE(block->isEnabled(), plotMode == singlePlot);
}

void TestCreateScatterPlotsWithGenomicMappingDialogs::separateYAxisTextIsStoredWhileDisabled()
{
    auto dialog = openPositionDialog(makePlotDataset());
    dialog->plotModeBlock()->pointerToInternalComboBox()->setCurrentText(perVariable);
    ComboBoxBuildingBlockWidget *block = dialog->separateYAxisBlock();
    QVERIFY(!block->isEnabled());
    // Returns a copy of the record from a fresh parameters() call, so each check sees the state of
    // the blocks at that moment.
    auto record = [&] { return *static_cast<PositionParameters *>(dialog->parameters()); };
    // A disabled block still delivers its current entry, here "Enabled". The record therefore
    // cannot tell whether the block was in use; that follows from plot mode and subsets label.
    QCOMPARE(record().seperateYAxisForEachSubset, true);
    block->pointerToInternalComboBox()->setCurrentText(QStringLiteral("Disabled"));
    QCOMPARE(record().seperateYAxisForEachSubset, false);
    QCOMPARE(record().plotMode, perVariable);
}

void TestCreateScatterPlotsWithGenomicMappingDialogs::prefixIsNeverRemembered()
{
    {
        // The inner scope destroys this dialog before the settings are read, so whatever it stores
        // while closing is looked at too.
        auto dialog = openPositionDialog(makePlotDataset());
        dialog->prefixBlock()->pointerToInternalLineEdit()->setText(QStringLiteral("run7_"));
        // Serves as a control: this choice has to come back in the second dialog while the prefix
        // must not.
        dialog->plotModeBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
        QCOMPARE(
            static_cast<PositionParameters *>(dialog->parameters())->prefixStringToUseInPlotName,
            QStringLiteral("run7_"));
    }
    QSettings settings;
    // Looks at the stored keys as well as at the reopened dialog, since a prefix could be saved
    // without being read back.
    for (const QString &key : settings.allKeys())
        QVERIFY2(!key.contains(QLatin1String("prefix")), qPrintable(key));
    auto dialog = openPositionDialog(makePlotDataset());
    QCOMPARE(dialog->prefixBlock()->pointerToInternalLineEdit()->text(), QString());
    // The plot mode, a fixed-entry block, is remembered: the check above saw the settings.
    QCOMPARE(dialog->plotModeBlock()->pointerToInternalComboBox()->currentText(), perVariable);
}

QTEST_MAIN(TestCreateScatterPlotsWithGenomicMappingDialogs)
#include "tst_createscatterplotswithgenomicmappingdialogs.moc"
