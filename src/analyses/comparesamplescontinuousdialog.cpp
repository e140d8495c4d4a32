/*
 * Builds the dialog for a continuous samples comparison and copies its state into the parameter
 * record that the worker receives. A change of orientation refills the variable and item selectors
 * and the label boxes; the label boxes then signal their new text, which refills the sample and
 * subset identifier selectors. The connections must therefore exist before the first
 * orientationChanged() call. The record is owned here, created before the widgets and deleted in
 * the destructor.
 */
#include "comparesamplescontinuousdialog.h"

#include "basedataset.h"
#include "comboboxbuildingblockwidget.h"
#include "comparesamplesnames.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "permutationoptionsbuildingblockwidget.h"
#include "selectdirectorybuildingblockwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QLineEdit>
#include <QSet>
#include <QSpinBox>

#include <algorithm>
#include <utility>

CompareSamplesContinuousDialog::CompareSamplesContinuousDialog(QWidget *parent,
    const QString &title, const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
    bool showSelectedOnly)
    : BaseDialog(parent, title, identifierForSettings)
    , d_dataset(std::move(dataset))
    , d_showSelectedOnly(showSelectedOnly)
{
    // The record must exist before initializeParameters() runs, as that method dereferences it
    // without a check.
    d_parameters = new CompareSamplesWorkerClass::Parameters;
    // Runs in this constructor's body, since virtual calls made during base construction would not
    // yet reach the overrides of this class.
    setupWidgets();
}

CompareSamplesContinuousDialog::~CompareSamplesContinuousDialog()
{
    // The blocks outlive this part of the dialog; none may reach its slots any more.
    disconnect(d_orientation, nullptr, this, nullptr);
    disconnect(d_sampleLabel->pointerToInternalComboBox(), nullptr, this, nullptr);
    disconnect(d_subsetLabel->pointerToInternalComboBox(), nullptr, this, nullptr);
    // record() gives back the concrete type, so the strings, lists and shared pointers held in the
    // record are released too.
    delete record();
}

// The cast is unchecked and relies on d_parameters holding the object that the constructor
// allocated.
CompareSamplesWorkerClass::Parameters *CompareSamplesContinuousDialog::record() const
{
    return static_cast<CompareSamplesWorkerClass::Parameters *>(d_parameters);
}

void CompareSamplesContinuousDialog::initializeWidgets()
{
    d_orientation = new OrientationBuildingBlockWidget(
        this, QString(), QStringLiteral("Select orientation"), true);
    d_gridLayout->addWidget(d_orientation, 0, 0);

    // Starts empty, like the other blocks that depend on the dataset; orientationChanged() at the
    // end of this method supplies the contents.
    d_variables = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_variables"),
        QStringLiteral("Select variables"), QStringList(), QList<int>());
    d_gridLayout->addWidget(d_variables, 1, 0);

    d_items = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_items"), QStringLiteral("Select items"),
        QStringList(), QList<int>());
    d_gridLayout->addWidget(d_items, 1, 1);

    d_sampleLabel = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_annotationLabelDefiningItemSamples"),
        QStringLiteral("Select annotation label defining samples"), QStringList(),
        QList<QVariant>());
    d_gridLayout->addWidget(d_sampleLabel, 3, 0);

    d_sampleIdentifiers = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_itemSampleIdentifiers"),
        QStringLiteral("Select sample identifiers"), QStringList(), QList<int>());
    d_gridLayout->addWidget(d_sampleIdentifiers, 4, 0);

    d_statisticalTest = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_nameOfStatisticalTest"),
        QStringLiteral("Select statistical test"),
        CompareSamplesNames::statisticalTestNamesOfList(), QList<QVariant>());
    d_gridLayout->addWidget(d_statisticalTest, 5, 0);
    // Typed names are taken as they are; none is added to the drop-down list.
    QComboBox *testBox = d_statisticalTest->pointerToInternalComboBox();
    testBox->setEditable(true);
    testBox->setInsertPolicy(QComboBox::NoInsert);
    // The completer draws on the full list of names, not the shorter drop-down one, and matches
    // anywhere in a name whatever the case: typing "forsythe" offers "Brown-Forsythe F", which the
    // drop-down list leaves out.
    auto *completer = new QCompleter(CompareSamplesNames::statisticalTestNames(), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    testBox->setCompleter(completer);

    d_subsetLabel = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_annotationLabelDefiningItemSubsets"),
        QStringLiteral("Select annotation label defining item subsets (optional)"), QStringList(),
        QList<QVariant>());
    d_gridLayout->addWidget(d_subsetLabel, 3, 1);

    d_subsetIdentifiers = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_itemSubsetIdentifiers"),
        QStringLiteral("Select item subset identifiers (optional)"), QStringList(), QList<int>());
    d_gridLayout->addWidget(d_subsetIdentifiers, 4, 1);

    d_metaAnalysis = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_nameOfMetaAnalysisApproach"),
        QStringLiteral("Select meta-analysis approach"),
        CompareSamplesNames::metaAnalysisApproachNames(), QList<QVariant>());
    d_gridLayout->addWidget(d_metaAnalysis, 8, 0);

    d_permutationOptions = new PermutationOptionsBuildingBlockWidget(
        this, QStringLiteral("permutationOptionsBuildingBlockWidget"));
    d_gridLayout->addWidget(d_permutationOptions, 9, 0);

    d_annotationLabels = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_"
                       "annotationLabelsDefiningAnnotationValuesForVariables"),
        QStringLiteral("Select annotation labels (optional)"), QStringList(), QList<int>());
    d_gridLayout->addWidget(d_annotationLabels, 10, 0);

    d_outputDirectory
        = new SelectDirectoryBuildingBlockWidget(this, QStringLiteral("d_selectOutputDirectory"),
            QStringLiteral("Select output directory (optional)"), true);
    d_gridLayout->addWidget(d_outputDirectory, 11, 0);

    d_gridLayout->setColumnStretch(0, 1);
    d_gridLayout->setColumnStretch(1, 1);

    connect(d_orientation, &OrientationBuildingBlockWidget::orientationChanged, this,
        &CompareSamplesContinuousDialog::orientationChanged);
    connect(d_sampleLabel->pointerToInternalComboBox(), &QComboBox::currentTextChanged, this,
        &CompareSamplesContinuousDialog::annotationLabelDefiningItemSamplesChanged);
    connect(d_subsetLabel->pointerToInternalComboBox(), &QComboBox::currentTextChanged, this,
        &CompareSamplesContinuousDialog::annotationLabelDefiningItemSubsetsChanged);
    // The connections above are too late to catch the initial orientation, so the first fill is
    // made by hand. With the label boxes already connected, it reaches the two identifier
    // selectors as well.
    orientationChanged(d_orientation->selectedOrientation());
}

// Overwrites the record from the current state of the widgets, so it can run repeatedly.
// nameOfProcess is not written here and remains the caller's to set.
void CompareSamplesContinuousDialog::initializeParameters()
{
    CompareSamplesWorkerClass::Parameters &p = *record();
    p.annotationLabelDefiningItemSamples
        = d_sampleLabel->pointerToInternalComboBox()->currentText();
    p.annotationLabelDefiningItemSubsets
        = d_subsetLabel->pointerToInternalComboBox()->currentText();
    p.annotationLabelsDefiningAnnotationValuesForVariables
        = d_annotationLabels->selectedItemsIdentifierAndNumber().first;
    p.baseDataset = d_dataset;
    p.confidenceLevel = d_permutationOptions->pointerToInternalSpinBox_CL()->value();
    p.exportDirectory = d_outputDirectory->pointerToInternalLineEdit()->text();
    p.orientation = d_orientation->selectedOrientation();
    p.falseDiscoveryRate = d_permutationOptions->pointerToInternalSpinBox_FDR()->value();
    p.itemSampleIdentifiers = d_sampleIdentifiers->selectedItemsIdentifierAndNumber().first;
    p.itemSubsetIdentifiers = d_subsetIdentifiers->selectedItemsIdentifierAndNumber().first;
    // Items and variables are passed with their indexes, while the sample, subset and annotation
    // label choices are passed by identifier alone.
    p.selectedItemIdentifiersAndIndexes = d_items->selectedItemsIdentifierAndNumber();
    p.selectedVariableIdentifiersAndIndexes = d_variables->selectedItemsIdentifierAndNumber();
    p.nameOfMetaAnalysisApproach = d_metaAnalysis->pointerToInternalComboBox()->currentText();
    p.nameOfStatisticalTest = d_statisticalTest->pointerToInternalComboBox()->currentText();
    p.numberOfPermutations = d_permutationOptions->pointerToInternalSpinBox_Permutations()->value();
    p.performMultivariatePermutationTest
        = d_permutationOptions->pointerToInternalCheckBox_enable()->isChecked();
    // Another text keeps the previous prototype; the worker refuses a name outside the ten.
    if (QSharedPointer<BaseStatisticalTest> prototype
        = CompareSamplesNames::createStatisticalTestPrototype(p.nameOfStatisticalTest))
        p.baseStatisticalTest = prototype;
}

// Variables lie along the chosen orientation and items along the other one. With BaseMatrix::row
// the variables are rows and the items are columns, so the sample and subset labels come from the
// column annotations.
void CompareSamplesContinuousDialog::orientationChanged(BaseMatrix::Orientation orientation)
{
    const BaseDataset &dataset = std::as_const(*d_dataset);
    const BaseMatrix::Orientation itemOrientation = BaseMatrix::switchOrientation(orientation);

    d_variables->setItemsIdentifierAndNumber(
        dataset.header(orientation).identifiersAndIndexes(d_showSelectedOnly));
    d_items->setItemsIdentifierAndNumber(
        dataset.header(itemOrientation).identifiersAndIndexes(d_showSelectedOnly));

    const QStringList itemLabels = dataset.annotations(itemOrientation).labels();
    QComboBox *sampleLabelBox = d_sampleLabel->pointerToInternalComboBox();
    // clear() empties the current text and adding to the empty box selects its first label, so
    // currentTextChanged fires even when the old and new orientation share a label name. The
    // connected slot then reloads the sample identifiers; without any labels they stay empty.
    sampleLabelBox->clear();
    sampleLabelBox->addItems(itemLabels);
    QComboBox *subsetLabelBox = d_subsetLabel->pointerToInternalComboBox();
    subsetLabelBox->clear();
    // The blank entry goes in first and so becomes the current one, which leaves the subset label
    // unset until the user picks one.
    subsetLabelBox->addItem(QString());
    subsetLabelBox->addItems(itemLabels);

    // These labels describe the variables, hence the unswitched orientation.
    d_annotationLabels->setItemsIdentifier(dataset.annotations(orientation).labels());
}

// Takes the orientation from the block, not from the argument of orientationChanged(), so the
// block must already report the new orientation when it emits that signal. Otherwise the label
// would be looked up on the wrong side of the dataset.
QStringList CompareSamplesContinuousDialog::sortedItemAnnotationValues(const QString &label) const
{
    QSet<QString> values
        = std::as_const(*d_dataset)
              .uniqueAnnotationValues<QString>(label,
                  BaseMatrix::switchOrientation(d_orientation->selectedOrientation()),
                  d_showSelectedOnly);
    // Drops the empty value, so that "b", "" and "B" end up as "B", "b".
    values.remove(QString());
    QStringList sorted(values.cbegin(), values.cend());
    // A QSet has no fixed order, so sorting keeps the list the same between calls. QString
    // compares by character code: "10" comes before "2".
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void CompareSamplesContinuousDialog::annotationLabelDefiningItemSamplesChanged(
    QString currentAnnotationLabel)
{
    // Empty text arrives while orientationChanged() clears the box and remains if the items have
    // no annotation labels. There is nothing to look up then, and the identifiers of the former
    // label must go.
    if (currentAnnotationLabel.isEmpty()) {
        d_sampleIdentifiers->clear();
        return;
    }
    d_sampleIdentifiers->setItemsIdentifier(sortedItemAnnotationValues(currentAnnotationLabel));
}

void CompareSamplesContinuousDialog::annotationLabelDefiningItemSubsetsChanged(
    QString currentAnnotationLabel)
{
    // Empty text is an ordinary choice here, because the box starts with a blank entry. Clearing
    // the selector keeps values of an earlier label out of the parameters.
    if (currentAnnotationLabel.isEmpty()) {
        d_subsetIdentifiers->clear();
        return;
    }
    d_subsetIdentifiers->setItemsIdentifier(sortedItemAnnotationValues(currentAnnotationLabel));
}
