/*
 * Drives the dialog for independent component analysis through its real widgets and checks the
 * parameter record it hands on. Each test builds a dataset of four rows by three columns, opens a
 * dialog on it, sets spin boxes, combo boxes or selections, and then reads the record back through
 * recordOf. The application's QSettings store is the state shared between dialogs: init empties it
 * before each test, while the last two tests rely on what an earlier dialog or the test itself has
 * put there. The names set in initTestCase decide which store that is, so they have to be in place
 * before a dialog is opened.
 */
#include "comboboxbuildingblockwidget.h"
#include "dataset.h"
#include "doublespinboxbuildingblockwidget.h"
#include "independentcomponentanalysisdialog.h"
#include "independentcomponentanalysisworkerclass.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "pairofqstringlistandintlist.h"
#include "selectdirectorybuildingblockwidget.h"
#include "spinboxbuildingblockwidget.h"

#include "dialogs/selectinselector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using Pair = QPair<QStringList, QList<int>>;
using Parameters = IndependentComponentAnalysisWorkerClass::Parameters;

namespace {

// Prefix of the dialog's settings keys. The tests build keys from it too, so the value given to
// the dialog and the one used for lookups have to be the same.
const QString identifier = QStringLiteral("independentComponentAnalysisDialog");

// Rows r0..r3 by columns c0..c2.
QSharedPointer<BaseDataset> makeDataset()
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1", "c2" });
    // The rows all hold the same values, because the tests compare only identifiers, positions and
    // counts.
    for (int r = 0; r < 4; ++r)
        dataset->appendVector<double>(
            QStringLiteral("r%1").arg(r), QVector<double> { 1, 2, 3 }, BaseMatrix::row);
    return dataset;
}

// The returned pointer is the sole owner, so the end of its scope destroys the dialog. The
// reopening test uses this to finish with one dialog before it opens the next.
std::unique_ptr<IndependentComponentAnalysisDialog> openDialog(
    const QSharedPointer<BaseDataset> &dataset)
{
    return std::make_unique<IndependentComponentAnalysisDialog>(
        nullptr, QStringLiteral("Independent component analysis"), identifier, dataset, false);
}

// The cast is not checked at run time: parameters() has to point to this Parameters type. Tests
// call this again after changing a widget instead of relying on a reference taken earlier.
const Parameters &recordOf(IndependentComponentAnalysisDialog &dialog)
{
    return *static_cast<const Parameters *>(dialog.parameters());
}

QSpinBox *components(IndependentComponentAnalysisDialog &dialog)
{
    return dialog.thresholdMaximumNumberOfComponentsBlock()->pointerToInternalSpinBox();
}

QComboBox *combo(ComboBoxBuildingBlockWidget *block)
{
    return block->pointerToInternalComboBox();
}

// Overloaded on the block type, so that a test writes box(...) for both kinds and still gets the
// spin box with the right value type.
QDoubleSpinBox *box(DoubleSpinBoxBuildingBlockWidget *block)
{
    return block->pointerToInternalDoubleSpinBox();
}

QSpinBox *box(SpinBoxBuildingBlockWidget *block)
{
    return block->pointerToInternalSpinBox();
}

// Both texts have to equal the combo box items character for character: on a combo box that is not
// editable, setCurrentText ignores a text it does not find.
const QString simultaneous
    = QStringLiteral("Perform runs simultaneously, each within a single thread");
const QString sequential = QStringLiteral("Perform runs sequentially with multiple threads");

} // namespace

// Qt Test runs initTestCase once, then the test slots in the order of declaration, with init
// before each of them.
class TestIndependentComponentAnalysisDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void firstOpeningOffersTheDefaults();
    void varianceThresholdIsWidened();
    void runsSwitchTheMultithreadMode();
    void componentsFollowTheVariableSelection();
    void reopenRestoresAllButTheSelections();
    void staleComboIndexesGiveTheFirstItem();
};

void TestIndependentComponentAnalysisDialog::initTestCase()
{
    // A default-constructed QSettings finds its store by these two names. The application name
    // also begins the window title that the first test expects.
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    registerPairOfQStringListAndIntList();
}

void TestIndependentComponentAnalysisDialog::init()
{
    // Without this, values stored by one test would be restored in the next, and the test of the
    // defaults would depend on the order of the tests.
    QSettings().clear();
}

void TestIndependentComponentAnalysisDialog::firstOpeningOffersTheDefaults()
{
    const QSharedPointer<BaseDataset> dataset = makeDataset();
    const auto dialog = openDialog(dataset);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Corvala 5 - Independent component analysis"));
    // With the default row orientation the variables are the rows and the items are the columns;
    // the numbers are positions counted from 0. Column orientation swaps the two, as the reopening
    // test shows.
    QCOMPARE(dialog->variablesSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
        Pair({ "r0", "r1", "r2", "r3" }, { 0, 1, 2, 3 }));
    QCOMPARE(dialog->itemsSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
        Pair({ "c0", "c1", "c2" }, { 0, 1, 2 }));
    // A QDoubleSpinBox rounds to its number of decimals: with Qt's default of 2, the epsilon of
    // 0.00001 would become 0.
    QCOMPARE(box(dialog->epsilonBlock())->decimals(), 10);

    const Parameters &p = recordOf(*dialog);
    QCOMPARE(p.d_dataset, dataset);
    QCOMPARE(p.d_clusteringCorrelationThreshold, 0.9);
    // Combo box choices reach the record in different forms: the contrast function and the
    // multithread mode as item text, the whitening mode as an index, and finetuning and
    // stabilization as a bool that is false for "Disabled".
    QCOMPARE(p.d_contrastFunction, QStringLiteral("Raise to power 3"));
    QCOMPARE(p.d_credibilityIndexThreshold, 0.5);
    QCOMPARE(p.d_epsilon, 1e-05);
    QCOMPARE(p.d_finetuneMode, true);
    QCOMPARE(p.d_maximumIterations, 1000);
    QCOMPARE(p.d_multiThreadMode, simultaneous);
    QCOMPARE(p.d_mu, 0.75);
    QCOMPARE(p.d_numberOfRunsToPerform, 25);
    QCOMPARE(p.d_orientation, BaseMatrix::row);
    QCOMPARE(p.d_exportDirectory, QString());
    QCOMPARE(p.d_proportionOfSamplesToUseInAnIteration, 1.0);
    QCOMPARE(p.d_searchTimeConstant, -1);
    QVERIFY(p.d_selectedItemIdentifiersAndIndexes.first.isEmpty());
    QVERIFY(p.d_selectedVariableIdentifiersAndIndexes.first.isEmpty());
    QCOMPARE(p.d_stabilizationMode, true);
    QVERIFY(p.d_thresholdCumulativeExplainedVariance == 100.0L);
    // Zero because no variable is selected yet; the value follows the selection.
    QCOMPARE(p.d_thresholdMaximumNumberOfComponents, 0);
    QCOMPARE(p.d_whiteningMode, 0);
    QCOMPARE(p.d_distanceCorrelationThreshold, 0.5);
}

void TestIndependentComponentAnalysisDialog::varianceThresholdIsWidened()
{
    const auto dialog = openDialog(makeDataset());
    QDoubleSpinBox *variance = box(dialog->thresholdCumulativeExplainedVarianceBlock());
    QCOMPARE(variance->suffix(), QStringLiteral("%"));
    variance->setValue(99.1234);
    // The expected value is the double 99.1234 widened, not the literal 99.1234L: the decimal has
    // no exact binary form, so the two differ where long double is more precise. The spin box also
    // has to keep four decimals for this to hold.
    QVERIFY(recordOf(*dialog).d_thresholdCumulativeExplainedVariance
        == static_cast<long double>(99.1234));
}

void TestIndependentComponentAnalysisDialog::runsSwitchTheMultithreadMode()
{
    const auto dialog = openDialog(makeDataset());
    QComboBox *mode = combo(dialog->multiThreadModeBlock());
    QVERIFY(mode->isEnabled());
    // Choosing the mode that is not the default first lets the check below prove that a disabled
    // combo box still passes on its choice, rather than falling back to the default.
    mode->setCurrentText(sequential);
    box(dialog->numberOfRunsToPerformBlock())->setValue(1);
    QVERIFY(!mode->isEnabled());
    QCOMPARE(recordOf(*dialog).d_multiThreadMode, sequential);
    QCOMPARE(recordOf(*dialog).d_numberOfRunsToPerform, 1);
    box(dialog->numberOfRunsToPerformBlock())->setValue(2);
    QVERIFY(mode->isEnabled());
}

void TestIndependentComponentAnalysisDialog::componentsFollowTheVariableSelection()
{
    const auto dialog = openDialog(makeDataset());
    QSpinBox *spinBox = components(*dialog);
    QCOMPARE(spinBox->maximum(), 0);
    QCOMPARE(spinBox->value(), 0);

    selectRows(dialog->variablesSelector(), { 0, 1, 2 });
    QCOMPARE(spinBox->minimum(), 1);
    QCOMPARE(spinBox->maximum(), 3);
    QCOMPARE(spinBox->value(), 3);
    // Typed over the whole text, 0 is not taken.
    QTest::keyClick(spinBox, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spinBox, QStringLiteral("0"));
    // Makes the spin box evaluate the typed text at once, without Enter or a loss of focus.
    spinBox->interpretText();
    QCOMPARE(spinBox->value(), 3);
    // Unlike typed text, a value set by code is clamped to the range, so 0 becomes the minimum of
    // 1 instead of leaving 3 in place.
    spinBox->setValue(0);
    QCOMPARE(spinBox->value(), 1);

    // The value was 1, which still fits the new range of 1 to 2, yet 2 is expected: a changed
    // selection sets the value to the new maximum and drops the earlier choice. The remaining
    // variables keep their dataset positions 1 and 2.
    deselectRows(dialog->variablesSelector(), { 0 });
    QCOMPARE(spinBox->maximum(), 2);
    QCOMPARE(spinBox->value(), 2);
    QCOMPARE(recordOf(*dialog).d_thresholdMaximumNumberOfComponents, 2);
    QCOMPARE(
        recordOf(*dialog).d_selectedVariableIdentifiersAndIndexes, Pair({ "r1", "r2" }, { 1, 2 }));

    // With nothing selected the minimum of 1 has to go as well, or the value could not return to
    // 0.
    deselectRows(dialog->variablesSelector(), { 1, 0 });
    QCOMPARE(spinBox->maximum(), 0);
    QCOMPARE(spinBox->value(), 0);
}

void TestIndependentComponentAnalysisDialog::reopenRestoresAllButTheSelections()
{
    const QSharedPointer<BaseDataset> dataset = makeDataset();
    {
        const auto dialog = openDialog(dataset);
        dialog->orientationBlock()
            ->findChild<QCheckBox *>(QStringLiteral("checkBox_column"))
            ->click();
        selectRows(dialog->variablesSelector(), { 0, 1 });
        selectRows(dialog->itemsSelector(), { 0 });
        combo(dialog->whiteningModeBlock())->setCurrentText("Distance covariance");
        combo(dialog->contrastFunctionBlock())->setCurrentText("Skewness");
        combo(dialog->finetuneModeBlock())->setCurrentText("Disabled");
        combo(dialog->stabilizationModeBlock())->setCurrentText("Disabled");
        combo(dialog->multiThreadModeBlock())->setCurrentText(sequential);
        box(dialog->thresholdCumulativeExplainedVarianceBlock())->setValue(90.5);
        box(dialog->maximumIterationsBlock())->setValue(500);
        box(dialog->muBlock())->setValue(0.5);
        box(dialog->searchTimeConstantBlock())->setValue(20);
        box(dialog->epsilonBlock())->setValue(0.0001);
        box(dialog->proportionOfSamplesToUseInAnIterationBlock())->setValue(0.25);
        // Set to one run after the mode was chosen, so the reopened dialog has to restore the
        // sequential mode and also work out from the restored run count that its combo box is
        // disabled.
        box(dialog->numberOfRunsToPerformBlock())->setValue(1);
        box(dialog->clusteringCorrelationThresholdBlock())->setValue(0.8);
        box(dialog->credibilityIndexThresholdBlock())->setValue(0.3);
        box(dialog->distanceCorrelationThresholdBlock())->setValue(0.7);
        dialog->outputDirectoryBlock()->pointerToInternalLineEdit()->setText("/out");
    }
    QSettings settings;
    // The keys are spelled out to pin the stored layout: renaming a block would cut users off from
    // their saved values, and fails here.
    QCOMPARE(settings.value(identifier + "_/orientationBuildingBlockWidget/checkId").toInt(),
        int(BaseMatrix::column));
    QCOMPARE(settings
                 .value(identifier
                     + "_d_doubleSpinBoxBuildingBlockWidget_distanceCorrelationThreshold/"
                       "doubleSpinBoxBuildingBlockWidget/value")
                 .toDouble(),
        0.7);
    QCOMPARE(
        settings
            .value(identifier
                + "_d_selectOutputDirectory/selectDirectoryBuildingBlockWidget/currentDirectory")
            .toString(),
        QStringLiteral("/out"));

    const auto dialog = openDialog(dataset);
    // The restored column orientation makes the columns the variables. All three are listed as not
    // selected, although two were selected before.
    QCOMPARE(dialog->variablesSelector()->notSelectedModel()->itemsIdentifierAndNumber().first,
        QStringList({ "c0", "c1", "c2" }));
    QVERIFY(dialog->variablesSelector()->selectedItemsIdentifierAndNumber().first.isEmpty());
    QVERIFY(dialog->itemsSelector()->selectedItemsIdentifierAndNumber().first.isEmpty());
    QVERIFY(!combo(dialog->multiThreadModeBlock())->isEnabled());
    const Parameters &p = recordOf(*dialog);
    QCOMPARE(p.d_orientation, BaseMatrix::column);
    QCOMPARE(p.d_whiteningMode, 1);
    QCOMPARE(p.d_contrastFunction, QStringLiteral("Skewness"));
    QCOMPARE(p.d_finetuneMode, false);
    QCOMPARE(p.d_stabilizationMode, false);
    QCOMPARE(p.d_multiThreadMode, sequential);
    // 90.5 is exact in binary, so the long double literal can be compared directly, unlike 99.1234
    // above.
    QVERIFY(p.d_thresholdCumulativeExplainedVariance == 90.5L);
    QCOMPARE(p.d_maximumIterations, 500);
    QCOMPARE(p.d_mu, 0.5);
    QCOMPARE(p.d_searchTimeConstant, 20);
    QCOMPARE(p.d_epsilon, 0.0001);
    QCOMPARE(p.d_proportionOfSamplesToUseInAnIteration, 0.25);
    QCOMPARE(p.d_numberOfRunsToPerform, 1);
    QCOMPARE(p.d_clusteringCorrelationThreshold, 0.8);
    QCOMPARE(p.d_credibilityIndexThreshold, 0.3);
    QCOMPARE(p.d_distanceCorrelationThreshold, 0.7);
    QCOMPARE(p.d_exportDirectory, QStringLiteral("/out"));
    // Two variables were selected in the first dialog, but the count follows the current
    // selection, which is empty again.
    QCOMPARE(p.d_thresholdMaximumNumberOfComponents, 0);
}

void TestIndependentComponentAnalysisDialog::staleComboIndexesGiveTheFirstItem()
{
    QSettings settings;
    // The keys have to be spelled as the dialog reads them: the expected values equal those of an
    // empty store, so they cannot reveal a mismatch.
    for (const char *block : { "whiteningMode", "contrastFunction", "finetuneMode",
             "stabilizationMode", "multiThreadMode" })
        settings.setValue(identifier + "_comboBoxBuildingBlockWidget_" + block
                + "/comboBoxBuildingBlockWidget/currentIndex",
            9);
    settings.sync();
    const auto dialog = openDialog(makeDataset());
    const Parameters &p = recordOf(*dialog);
    QCOMPARE(p.d_whiteningMode, 0);
    QCOMPARE(combo(dialog->whiteningModeBlock())->currentText(), QStringLiteral("Covariance"));
    QCOMPARE(p.d_contrastFunction, QStringLiteral("Raise to power 3"));
    QCOMPARE(p.d_finetuneMode, true);
    QCOMPARE(p.d_stabilizationMode, true);
    QCOMPARE(p.d_multiThreadMode, simultaneous);
}

// The dialog consists of widgets, which need the QApplication that this macro creates; a guiless
// main would not provide one.
QTEST_MAIN(TestIndependentComponentAnalysisDialog)
#include "tst_independentcomponentanalysisdialog.moc"
