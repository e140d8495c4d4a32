/*
 * Tests the dialog from outside: widgets are set as a user would set them, and the outcome is read
 * from the parameter record the dialog hands out or from a dialog opened later. Values travel
 * between dialogs through QSettings under the settings name given at construction, so the store is
 * emptied before each test. One test calls the plot command without a dataset, and the last opens
 * the box and whiskers dialog under the same settings name.
 */
#include "comboboxbuildingblockwidget.h"
#include "createboxandwhiskersplotdialog.h"
#include "createhistogramplotsdialog.h"
#include "createhistogramplotsworkerclass.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "plotcommands.h"
#include "plotfixture.h"
#include "spinboxbuildingblockwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QtTest>

#include <memory>

using Parameters = CreateHistogramPlotsWorkerClass::Parameters;

namespace {

std::unique_ptr<CreateHistogramPlotsDialog> openDialog()
{
    // The labels b, a, b hold a duplicate and are not in alphabetical order; blocksAndRecord
    // relies on both.
    return std::make_unique<CreateHistogramPlotsDialog>(nullptr,
        QStringLiteral("Create histogram plots"), QStringLiteral("createHistogramPlotsDialog"),
        makeSubsetDataset({ { 1, 2, 3 } }, { "b", "a", "b" }), false);
}

Parameters &recordOf(CreateHistogramPlotsDialog &dialog)
{
    // The cast is unchecked, so it holds only while the dialog's record is of the histogram type.
    // Each call asks the dialog again, which is why tests call this after changing a widget.
    return *static_cast<Parameters *>(dialog.parameters());
}

} // namespace

class TestCreateHistogramPlotsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void blocksAndRecord();
    void binsAndScaleAreRemembered();
    void noDatasetMessage();
    void boxDialogSharesTheSettings();
};

void TestCreateHistogramPlotsDialog::init()
{
    // QtTest calls init() ahead of each test function; without the clearing, values stored by one
    // test would replace the defaults the next one expects.
    QSettings().clear();
}

void TestCreateHistogramPlotsDialog::blocksAndRecord()
{
    auto dialog = openDialog();
    QCOMPARE(dialog->windowTitle(),
        QStringLiteral("%1 - Create histogram plots").arg(QCoreApplication::applicationName()));
    auto *layout = dialog->findChild<QGridLayout *>();
    QVERIFY(layout);
    QCOMPARE(layout->itemAtPosition(5, 0)->widget(), dialog->scaleToFrequenciesBlock());
    QCOMPARE(layout->itemAtPosition(6, 0)->widget(), dialog->numberOfBinsBlock());
    QCOMPARE(layout->itemAtPosition(7, 0)->widget(), dialog->alternativeLabelBlock());
    QCOMPARE(layout->itemAtPosition(10, 0)->widget(), dialog->templatePlotBlock());
    QSpinBox *bins = dialog->numberOfBinsBlock()->pointerToInternalSpinBox();
    QCOMPARE(bins->minimum(), -1);
    QCOMPARE(bins->maximum(), 1000);
    QCOMPARE(bins->value(), 25);

    dialog->subsetsLabelBlock()->pointerToInternalComboBox()->setCurrentText("group");
    // The labels b, a, b are offered as two identifiers, without the duplicate and in alphabetical
    // order.
    QCOMPARE(
        dialog->subsetIdentifiersSelector()->notSelectedModel()->itemsIdentifierAndNumber().first,
        QStringList({ "a", "b" }));
    // Chosen in the reverse of the offered order, so the record has to keep the user's order
    // rather than sort.
    dialog->subsetIdentifiersSelector()->selectedModel()->setItemsIdentifierAndNumber(
        { "b", "a" }, { 1, 0 });
    bins->setValue(-1);
    Parameters &p = recordOf(*dialog);
    QVERIFY(p.scaleToFrequencies);
    QCOMPARE(p.numberOfBins, -1);
    QCOMPARE(p.annotationLabelDefiningSubsets, QStringLiteral("group"));
    QCOMPARE(p.subsetIdentifiers, QStringList({ "b", "a" }));
    QCOMPARE(p.plotMode, QStringLiteral("All variables in single plot"));

    dialog->scaleToFrequenciesBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
    QVERIFY(!recordOf(*dialog).scaleToFrequencies);
}

void TestCreateHistogramPlotsDialog::binsAndScaleAreRemembered()
{
    {
        // The inner scope destroys the first dialog before the second opens. Nothing is accepted
        // and no record is asked for, so changing the widgets must be enough to have the values
        // stored.
        auto dialog = openDialog();
        dialog->numberOfBinsBlock()->pointerToInternalSpinBox()->setValue(7);
        dialog->scaleToFrequenciesBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
        dialog->plotModeBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
    }
    auto dialog = openDialog();
    QCOMPARE(recordOf(*dialog).numberOfBins, 7);
    QVERIFY(!recordOf(*dialog).scaleToFrequencies);
    QCOMPARE(recordOf(*dialog).plotMode, QStringLiteral("Each variable in seperate plot"));
}

void TestCreateHistogramPlotsDialog::noDatasetMessage()
{
    QMainWindow window;
    bool started = false;
    // The getter yields a null dataset: the command has to return false, leave the start callback
    // uncalled and explain itself in the status bar.
    QVERIFY(!PlotCommands::createHistogramPlots(
        &window, window.statusBar(), [] { return QSharedPointer<BaseDataset>(); }, false,
        [&started](BaseWorkerClass *) { started = true; }));
    QVERIFY(!started);
    QCOMPARE(window.statusBar()->currentMessage(),
        QStringLiteral("could not create histogram plots, no dataset selected"));
}

void TestCreateHistogramPlotsDialog::boxDialogSharesTheSettings()
{
    {
        auto dialog = openDialog();
        dialog->plotModeBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
    }
    // Opened under the histogram dialog's settings name, so it starts with the plot mode chosen
    // there, while its title follows its own argument.
    CreateBoxAndWhiskersPlotDialog box(nullptr, QStringLiteral("Create box and whiskers plots"),
        QStringLiteral("createHistogramPlotsDialog"), makeSubsetDataset({ { 1 } }, {}), false);
    QCOMPARE(box.windowTitle(),
        QStringLiteral("%1 - Create box and whiskers plots")
            .arg(QCoreApplication::applicationName()));
    QCOMPARE(box.plotModeBlock()->pointerToInternalComboBox()->currentText(),
        QStringLiteral("Each variable in seperate plot"));
}

QTEST_MAIN(TestCreateHistogramPlotsDialog)
#include "tst_createhistogramplotsdialog.moc"
