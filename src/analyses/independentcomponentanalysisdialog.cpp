/*
 * Builds the form for an independent component analysis and turns what the user entered into the
 * worker's Parameters. The constructor allocates the parameters and sets up the widgets;
 * initializeWidgets creates the blocks, connects them and brings them to a consistent start state,
 * and initializeParameters, which needs those blocks, copies their content into the parameters.
 * Three slots keep dependent blocks in step: the orientation fills both selectors, the selected
 * variables bound the number of components, and the number of runs enables the thread mode. Combo
 * boxes are read by their text, so their item strings carry meaning beyond display.
 */
#include "independentcomponentanalysisdialog.h"

#include "basedataset.h"
#include "comboboxbuildingblockwidget.h"
#include "doublespinboxbuildingblockwidget.h"
#include "header.h"
#include "independentcomponentanalysisworkerclass.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "selectdirectorybuildingblockwidget.h"
#include "spinboxbuildingblockwidget.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// Both the item offered in the combo boxes and the text that initializeParameters compares with,
// so the two cannot drift apart.
const QString enabled = QStringLiteral("Enabled");

QStringList enabledOrDisabled()
{
    return { enabled, QStringLiteral("Disabled") };
}

// Reads the displayed text rather than the index: reordering the items of a box is harmless to the
// readers below, rewording them is not.
QString textOf(ComboBoxBuildingBlockWidget *block)
{
    return block->pointerToInternalComboBox()->currentText();
}

// Overloaded on the block type, so that initializeParameters reads real and whole numbers in the
// same way and each keeps its own return type.
double valueOf(DoubleSpinBoxBuildingBlockWidget *block)
{
    return block->pointerToInternalDoubleSpinBox()->value();
}

int valueOf(SpinBoxBuildingBlockWidget *block)
{
    return block->pointerToInternalSpinBox()->value();
}

} // namespace

IndependentComponentAnalysisDialog::IndependentComponentAnalysisDialog(QWidget *parent,
    const QString &title, const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
    bool selectedOnly)
    : BaseDialog(parent, title, identifierForSettings)
    , d_dataset(dataset)
    , d_selectedOnly(selectedOnly)
{
    // Allocated before the widgets are set up, so the parameters exist by the time any override
    // can run. Virtual calls made by setupWidgets from here reach the overrides of this class;
    // made from the BaseDialog constructor they would not, as this part of the object would not
    // exist yet. The dataset is already stored by the initializer list, which orientationChanged
    // relies on.
    d_parameters = new IndependentComponentAnalysisWorkerClass::Parameters;
    setupWidgets();
}

IndependentComponentAnalysisDialog::~IndependentComponentAnalysisDialog()
{
    // The cast names the type allocated in the constructor, so that delete runs the destructor of
    // that type and releases its members, among them the reference to the dataset stored by
    // initializeParameters.
    delete static_cast<IndependentComponentAnalysisWorkerClass::Parameters *>(d_parameters);
    d_dataset.reset();
}

// Creates the blocks row by row, connects them and then runs the slots once by hand. Rows 1 to 3
// of the grid use two columns, the others only the first. A block must exist before a connection
// or slot touches it, so new dependencies belong after the creation of both blocks.
void IndependentComponentAnalysisDialog::initializeWidgets()
{
    // These three helpers fix the arguments that the blocks of a kind share. Identifiers and
    // labels go through fromLatin1, so a character outside Latin-1 in a label would come out
    // garbled.
    const auto doubleSpinBox
        = [this](const char *identifier, const char *label, int decimals, double minimum,
              double maximum, double value, double step, const QString &suffix) {
              return new DoubleSpinBoxBuildingBlockWidget(this, QString::fromLatin1(identifier),
                  QString::fromLatin1(label), true, decimals, minimum, maximum, value, step,
                  QString(), suffix);
          };
    const auto spinBox = [this](const char *identifier, const char *label, int minimum, int maximum,
                             int value) {
        return new SpinBoxBuildingBlockWidget(this, QString::fromLatin1(identifier),
            QString::fromLatin1(label), true, 10, minimum, maximum, value, 1, QString(), QString());
    };
    // The empty list means that no item carries data of its own, which leaves the text as the way
    // to tell the choices apart.
    const auto comboBox
        = [this](const char *identifier, const char *label, const QStringList &items) {
              return new ComboBoxBuildingBlockWidget(this, QString::fromLatin1(identifier),
                  QString::fromLatin1(label), items, QList<QVariant>());
          };

    d_orientationBuildingBlockWidget = new OrientationBuildingBlockWidget(
        this, QString(), QStringLiteral("Select orientation"), true);
    d_gridLayout->addWidget(d_orientationBuildingBlockWidget, 0, 0);
    // Both selectors start empty; orientationChanged fills them at the end of this method, as
    // their content depends on the chosen orientation.
    d_itemsSelectorBuildingBlockWidget_variables = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_variables"),
        QStringLiteral("Select variables"), QStringList(), QList<int>());
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_variables, 1, 0);
    d_itemsSelectorBuildingBlockWidget_items = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_items"), QStringLiteral("Select items"),
        QStringList(), QList<int>());
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_items, 1, 1);
    // initializeParameters looks for the literal "Distance covariance" and maps every other text
    // to 0, so rewording that item here alone would silently select the covariance.
    d_comboBoxBuildingBlockWidget_whiteningMode
        = comboBox("comboBoxBuildingBlockWidget_whiteningMode", "Select whitening mode",
            { QStringLiteral("Covariance"), QStringLiteral("Distance covariance") });
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_whiteningMode, 2, 0);
    // The chosen text goes to the worker unchanged, so these strings are values as well as labels.
    d_comboBoxBuildingBlockWidget_contrastFunction
        = comboBox("comboBoxBuildingBlockWidget_contrastFunction", "Select contrast function",
            { QStringLiteral("Raise to power 3"), QStringLiteral("Hyperbolic tangent"),
                QStringLiteral("Gaussian"), QStringLiteral("Skewness") });
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_contrastFunction, 2, 1);
    // A percentage from 0 to 100, not a fraction, and passed on as such. The step equals the
    // smallest difference that four decimals can show.
    d_doubleSpinBoxBuildingBlockWidget_thresholdCumulativeExplainedVariance
        = doubleSpinBox("doubleSpinBoxBuildingBlockWidget_thresholdCumulativeExplainedVariance",
            "select cumulative explained variance threshold that determines the maximum number of "
            "components to enter ICA",
            4, 0.0, 100.0, 100.0, 0.0001, QStringLiteral("%"));
    d_gridLayout->addWidget(
        d_doubleSpinBoxBuildingBlockWidget_thresholdCumulativeExplainedVariance, 3, 0);
    // The range 1 to 100 holds only until setMaximumNumberOfComponents replaces it with the number
    // of selected variables: 250 selected variables give a maximum of 250.
    d_spinBoxBuildingBlockWidget_thresholdMaximumNumberOfComponents
        = spinBox("spinBoxBuildingBlockWidget_thresholdMaximumNumberOfComponents",
            "Select maximum number of components to enter ICA", 1, 100, 1);
    d_gridLayout->addWidget(d_spinBoxBuildingBlockWidget_thresholdMaximumNumberOfComponents, 3, 1);

    // Connected only now because the slot works on the spin box created just above; a signal
    // arriving earlier would meet a null pointer.
    connect(d_itemsSelectorBuildingBlockWidget_variables,
        &ItemsSelectorBuildingBlockWidget::selectionChanged, this,
        &IndependentComponentAnalysisDialog::selectionOfVariableIdentifiersAndIndexesChanged);

    d_spinBoxBuildingBlockWidget_maximumIterations
        = spinBox("spinBoxBuildingBlockWidget_maximumIterations",
            "Select maximum number of iterations", 100, 100000, 1000);
    d_gridLayout->addWidget(d_spinBoxBuildingBlockWidget_maximumIterations, 4, 0);
    d_comboBoxBuildingBlockWidget_finetuneMode = comboBox(
        "comboBoxBuildingBlockWidget_finetuneMode", "Finetune mode", enabledOrDisabled());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_finetuneMode, 5, 0);
    d_comboBoxBuildingBlockWidget_stabilizationMode = comboBox(
        "comboBoxBuildingBlockWidget_stabilizationMode", "Stabilization mode", enabledOrDisabled());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_stabilizationMode, 6, 0);
    // The step size and the search time constant stay editable and are passed on even when the
    // stabilization mode is disabled, since no connection ties them to it.
    d_doubleSpinBoxBuildingBlockWidget_mu = doubleSpinBox("doubleSpinBoxBuildingBlockWidget_mu",
        "Select step size (mu) in stabilization mode", 2, 0.01, 1.0, 0.75, 0.01, QString());
    d_gridLayout->addWidget(d_doubleSpinBoxBuildingBlockWidget_mu, 7, 0);
    // The value −1 is both the minimum and the default; it is handed over as an ordinary number,
    // without translation into a flag.
    d_spinBoxBuildingBlockWidget_searchTimeConstant
        = spinBox("spinBoxBuildingBlockWidget_searchTimeConstant",
            "Select search time constant in stabilization mode (-1 is disabled)", -1, 1000, -1);
    d_gridLayout->addWidget(d_spinBoxBuildingBlockWidget_searchTimeConstant, 8, 0);
    // Ten decimals with a minimum of 0.00001 allow finer values than the arrows reach, for example
    // 0.0000123456 when typed.
    d_doubleSpinBoxBuildingBlockWidget_epsilon
        = doubleSpinBox("doubleSpinBoxBuildingBlockWidget_epsilon",
            "Select stopping criteria (epsilon)", 10, 0.00001, 1.0, 0.00001, 0.00001, QString());
    d_gridLayout->addWidget(d_doubleSpinBoxBuildingBlockWidget_epsilon, 9, 0);
    // The default 1.0 stands for all samples; the minimum of 0.01 keeps the proportion above zero.
    d_doubleSpinBoxBuildingBlockWidget_proportionOfSamplesToUseInAnIteration = doubleSpinBox(
        "doubleSpinBoxBuildingBlockWidget_proportionOfSamplesToUseInAnIteration",
        "Select proportion of samples to use in a interation", 2, 0.01, 1.0, 1.0, 0.01, QString());
    d_gridLayout->addWidget(
        d_doubleSpinBoxBuildingBlockWidget_proportionOfSamplesToUseInAnIteration, 10, 0);
    d_spinBoxBuildingBlockWidget_numberOfRunsToPerform
        = spinBox("spinBoxBuildingBlockWidget_numberOfRunsToPerform",
            "Select number of runs to perform", 1, 1000, 25);
    d_gridLayout->addWidget(d_spinBoxBuildingBlockWidget_numberOfRunsToPerform, 11, 0);
    d_doubleSpinBoxBuildingBlockWidget_independentComponentClusteringCorrelationThreshold
        = doubleSpinBox(
            "doubleSpinBoxBuildingBlockWidget_independentComponentClusteringCorrelationThreshold",
            "Select correlation threshold used to cluster independent components from multiple "
            "runs",
            2, 0.01, 1.0, 0.9, 0.01, QString());
    d_gridLayout->addWidget(
        d_doubleSpinBoxBuildingBlockWidget_independentComponentClusteringCorrelationThreshold, 12,
        0);
    // Under the rule of ICAConsensus::cluster, which compares cluster size / number of runs with
    // the threshold, the defaults of 0.5 and 25 runs ask for clusters of at least 13 components:
    // 12 / 25 = 0.48 falls short, 13 / 25 = 0.52 passes.
    d_doubleSpinBoxBuildingBlockWidget_credibilityIndexThreshold = doubleSpinBox(
        "doubleSpinBoxBuildingBlockWidget_credibilityIndexThreshold",
        "Select credibility index threshold for valid clusters", 2, 0.0, 1.0, 0.5, 0.01, QString());
    d_gridLayout->addWidget(d_doubleSpinBoxBuildingBlockWidget_credibilityIndexThreshold, 13, 0);
    d_doubleSpinBoxBuildingBlockWidget_distanceCorrelationThreshold
        = doubleSpinBox("d_doubleSpinBoxBuildingBlockWidget_distanceCorrelationThreshold",
            "Select distance correlation threshold for concluding independence", 2, 0.0, 1.0, 0.5,
            0.01, QString());
    d_gridLayout->addWidget(d_doubleSpinBoxBuildingBlockWidget_distanceCorrelationThreshold, 14, 0);
    // The directory is optional: an empty line is passed on as empty text, and nothing in this
    // class checks that the path exists.
    d_selectOutputDirectory
        = new SelectDirectoryBuildingBlockWidget(this, QStringLiteral("d_selectOutputDirectory"),
            QStringLiteral("Select output directory (optional)"), true);
    d_gridLayout->addWidget(d_selectOutputDirectory, 15, 0);
    // The whole sentence is what the worker receives as its mode, so a change of wording here has
    // to be matched by whatever compares it.
    d_comboBoxBuildingBlockWidget_multiThreadMode
        = comboBox("comboBoxBuildingBlockWidget_multiThreadMode", "Multithread mode",
            { QStringLiteral("Perform runs simultaneously, each within a single thread"),
                QStringLiteral("Perform runs sequentially with multiple threads") });
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_multiThreadMode, 16, 0);

    connect(d_orientationBuildingBlockWidget, &OrientationBuildingBlockWidget::orientationChanged,
        this, &IndependentComponentAnalysisDialog::orientationChanged);
    connect(d_spinBoxBuildingBlockWidget_numberOfRunsToPerform->pointerToInternalSpinBox(),
        QOverload<int>::of(&QSpinBox::valueChanged), this,
        &IndependentComponentAnalysisDialog::numberOfRunsChanged);

    // The connections report later changes only, so the start state is set by hand. The order
    // matters: the selectors have to be filled before the selected variables are counted for the
    // maximum number of components.
    orientationChanged(d_orientationBuildingBlockWidget->selectedOrientation());
    numberOfRunsChanged(valueOf(d_spinBoxBuildingBlockWidget_numberOfRunsToPerform));
    setMaximumNumberOfComponents(
        d_itemsSelectorBuildingBlockWidget_variables->selectedItemsIdentifierAndNumber()
            .first.count());
}

// Overwrites the fields of the one Parameters object owned by this dialog, so a repeated call
// replaces the earlier values. Values are taken as they stand; the limits come from the ranges of
// the spin boxes.
void IndependentComponentAnalysisDialog::initializeParameters()
{
    auto *p = static_cast<IndependentComponentAnalysisWorkerClass::Parameters *>(d_parameters);
    p->d_dataset = d_dataset;
    p->d_clusteringCorrelationThreshold = valueOf(
        d_doubleSpinBoxBuildingBlockWidget_independentComponentClusteringCorrelationThreshold);
    p->d_contrastFunction = textOf(d_comboBoxBuildingBlockWidget_contrastFunction);
    p->d_credibilityIndexThreshold
        = valueOf(d_doubleSpinBoxBuildingBlockWidget_credibilityIndexThreshold);
    p->d_epsilon = valueOf(d_doubleSpinBoxBuildingBlockWidget_epsilon);
    // Anything but the exact text "Enabled" counts as disabled; the stabilization mode is read in
    // the same way.
    p->d_finetuneMode = textOf(d_comboBoxBuildingBlockWidget_finetuneMode) == enabled;
    p->d_maximumIterations = valueOf(d_spinBoxBuildingBlockWidget_maximumIterations);
    p->d_multiThreadMode = textOf(d_comboBoxBuildingBlockWidget_multiThreadMode);
    p->d_mu = valueOf(d_doubleSpinBoxBuildingBlockWidget_mu);
    p->d_numberOfRunsToPerform = valueOf(d_spinBoxBuildingBlockWidget_numberOfRunsToPerform);
    p->d_orientation = d_orientationBuildingBlockWidget->selectedOrientation();
    p->d_exportDirectory = d_selectOutputDirectory->pointerToInternalLineEdit()->text();
    p->d_proportionOfSamplesToUseInAnIteration
        = valueOf(d_doubleSpinBoxBuildingBlockWidget_proportionOfSamplesToUseInAnIteration);
    p->d_searchTimeConstant = valueOf(d_spinBoxBuildingBlockWidget_searchTimeConstant);
    // Each selection is a pair of lists, the identifiers and their numbers, taken from the same
    // selector so that they belong together.
    p->d_selectedItemIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_items->selectedItemsIdentifierAndNumber();
    p->d_selectedVariableIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_variables->selectedItemsIdentifierAndNumber();
    p->d_stabilizationMode = textOf(d_comboBoxBuildingBlockWidget_stabilizationMode) == enabled;
    // The cast only widens the type: the precision stays that of the double held by the spin box.
    p->d_thresholdCumulativeExplainedVariance = static_cast<long double>(
        valueOf(d_doubleSpinBoxBuildingBlockWidget_thresholdCumulativeExplainedVariance));
    p->d_thresholdMaximumNumberOfComponents
        = valueOf(d_spinBoxBuildingBlockWidget_thresholdMaximumNumberOfComponents);
    p->d_whiteningMode = textOf(d_comboBoxBuildingBlockWidget_whiteningMode)
            == QLatin1String("Distance covariance")
        ? 1
        : 0;
    p->d_distanceCorrelationThreshold
        = valueOf(d_doubleSpinBoxBuildingBlockWidget_distanceCorrelationThreshold);
}

// The variables come from the header of the chosen orientation and the items from the opposite
// one, so both lists are replaced together; refreshing one alone would offer the same side of the
// matrix twice. The dataset must not be null, which the command ensures before it opens the
// dialog.
void IndependentComponentAnalysisDialog::orientationChanged(BaseMatrix::Orientation orientation)
{
    const BaseDataset &dataset = *d_dataset;
    const QPair<QStringList, QList<int>> variables
        = dataset.header(orientation).identifiersAndIndexes(d_selectedOnly);
    d_itemsSelectorBuildingBlockWidget_variables->setItemsIdentifierAndNumber(
        variables.first, variables.second);
    const QPair<QStringList, QList<int>> items
        = dataset.header(BaseMatrix::switchOrientation(orientation))
              .identifiersAndIndexes(d_selectedOnly);
    d_itemsSelectorBuildingBlockWidget_items->setItemsIdentifierAndNumber(
        items.first, items.second);
}

// With a single run there is nothing to perform simultaneously, so the choice is greyed out. A
// disabled combo box still returns its text, so the mode is passed on in that case too.
void IndependentComponentAnalysisDialog::numberOfRunsChanged(const int &numberOfRuns)
{
    d_comboBoxBuildingBlockWidget_multiThreadMode->pointerToInternalComboBox()->setEnabled(
        numberOfRuns != 1);
}

// Only the number of selected variables matters here; the parameters mirror those of the signal.
void IndependentComponentAnalysisDialog::selectionOfVariableIdentifiersAndIndexesChanged(
    QStringList selectedItemsIdentifier, QStringList notSelectedItemsIdentifier)
{
    Q_UNUSED(notSelectedItemsIdentifier)
    setMaximumNumberOfComponents(selectedItemsIdentifier.count());
}

// With nothing selected the range collapses to 0 to 0. Selecting 40 variables then gives a maximum
// of 40, a minimum of 1, which lifts the value from 0 to 1, and finally the value 40.
void IndependentComponentAnalysisDialog::setMaximumNumberOfComponents(int selectedVariables)
{
    // A maximum below the minimum lowers the minimum with it; once variables are selected the
    // minimum is 1 again, as the analysis needs at least one component.
    QSpinBox *spinBox = d_spinBoxBuildingBlockWidget_thresholdMaximumNumberOfComponents
                            ->pointerToInternalSpinBox();
    spinBox->setMaximum(selectedVariables);
    spinBox->setMinimum(selectedVariables >= 1 ? 1 : 0);
    // Has to come last, as a spin box clamps a value to its current range: set before the maximum,
    // 40 would be cut to 10 in a box still limited to 10. Each change of the selection thus
    // replaces a lower number entered before.
    spinBox->setValue(selectedVariables);
}
