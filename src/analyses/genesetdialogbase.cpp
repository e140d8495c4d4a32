/*
 * Builds the widget blocks that the gene-set dialogs have in common and copies the user's choices
 * from them into the workers' parameter record. The blocks come in three groups, placed at fixed
 * grid rows or from a row the subclass gives, so a subclass can put its own blocks in between. The
 * leading group has to be added before the trailing one, because the trailing group ends by
 * connecting the orientation block and filling selectors from both groups. After that, each change
 * of orientation refills those selectors from the shared dataset.
 */
#include "genesetdialogbase.h"

#include "basedataset.h"
#include "comboboxbuildingblockwidget.h"
#include "genesetdialogfunctions.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "selectdirectorybuildingblockwidget.h"
#include "selectmultiplefilesbuildingblockwidget.h"
#include "spinboxbuildingblockwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSpinBox>

// Creates no blocks: the block pointers stay null until the subclass calls the three add methods.
// The dataset must not be null, since orientationChanged dereferences it without a test.
GeneSetDialogBase::GeneSetDialogBase(QWidget *parent, const QString &title,
    const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset, bool selectedOnly)
    : BaseDialog(parent, title, identifierForSettings)
    , d_dataset(dataset)
    , d_selectedOnly(selectedOnly)
{
}

GeneSetDialogBase::~GeneSetDialogBase() = default;

// Leaves the variables and items selectors and the match label empty. Their contents depend on the
// orientation and arrive with the first orientationChanged call, made at the end of
// addTrailingBlocks. Grid row 2 gets no block, and row 5 is free for the subclass.
void GeneSetDialogBase::addLeadingBlocks(
    const QString &variablesText, const QString &filesObjectName, const QString &matchLabelText)
{
    d_orientationBuildingBlockWidget = new OrientationBuildingBlockWidget(
        this, QString(), QStringLiteral("Select orientation"), true);
    d_gridLayout->addWidget(d_orientationBuildingBlockWidget, 0, 0);

    d_itemsSelectorBuildingBlockWidget_variables = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_variables"), variablesText, QStringList(),
        QList<int>());
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_variables, 1, 0);

    // Lists the side of the matrix opposite to the variables, so switching the orientation swaps
    // the contents of the two selectors.
    d_itemsSelectorBuildingBlockWidget_items = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_items"),
        QStringLiteral("Select probes/genes"), QStringList(), QList<int>());
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_items, 1, 1);

    d_selectMultipleFilesBuildingBlockWidget = new SelectMultipleFilesBuildingBlockWidget(this,
        filesObjectName, QStringLiteral("Select files containing gene set definitions"),
        QFileDialog::AcceptOpen, true);
    d_gridLayout->addWidget(d_selectMultipleFilesBuildingBlockWidget, 3, 0);

    // Starts without labels because they are the annotation labels of the probes/genes side, which
    // is known only once an orientation is read.
    d_comboBoxBuildingBlockWidget_annotationLabelUsedToMatch = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_annotationLabelUsedToMatch"), matchLabelText,
        QStringList(), QList<QVariant>());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_annotationLabelUsedToMatch, 4, 0);
}

// Touches no block of the other groups, so it may run before or after them; only
// readCommonParameters needs it to have run.
void GeneSetDialogBase::addSizeBlocks()
{
    d_spinBoxBuildingBlockWidget_minimumSizeOfGeneSet = new SpinBoxBuildingBlockWidget(this,
        QStringLiteral("spinBoxBuildingBlockWidget_minimumSizeOfGeneSet"),
        QStringLiteral("Select minimum number of genes in a gene set"), true, 10, 2, 100000, 10, 1,
        QString(), QString());
    d_gridLayout->addWidget(d_spinBoxBuildingBlockWidget_minimumSizeOfGeneSet, 6, 0);

    d_spinBoxBuildingBlockWidget_maximumSizeOfGeneSet = new SpinBoxBuildingBlockWidget(this,
        QStringLiteral("spinBoxBuildingBlockWidget_maximumSizeOfGeneSet"),
        QStringLiteral("Select maximum number of genes in a gene set"), true, 10, 2, 100000, 500, 1,
        QString(), QString());
    d_gridLayout->addWidget(d_spinBoxBuildingBlockWidget_maximumSizeOfGeneSet, 7, 0);
}

// Takes the four rows from row to row + 3: with row = 8, the permutations go to row 8, the
// searchable keys to 9, the output format to 10 and the output directory to 11. The caller picks a
// row below its own last block, as widgets put in the same cell would overlap.
void GeneSetDialogBase::addTrailingBlocks(int row)
{
    // The text "Enabled" is compared literally in readCommonParameters; renaming it here alone
    // would make every run skip the permutations.
    d_comboBoxBuildingBlockWidget_performPermutations = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_performPermutations"),
        QStringLiteral("Perform permutations"),
        { QStringLiteral("Enabled"), QStringLiteral("Disabled") }, QList<QVariant>());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_performPermutations, row, 0);

    d_spinBoxBuildingBlockWidget_numberOfPermutations = new SpinBoxBuildingBlockWidget(this,
        QStringLiteral("spinBoxBuildingBlockWidget_numberOfPermutations"),
        QStringLiteral("Number of permutation rounds"), true, 10, 1, 100000000, 1000, 1, QString(),
        QString());
    d_gridLayout->addWidget(d_spinBoxBuildingBlockWidget_numberOfPermutations, row, 1);

    d_itemsSelectorBuildingBlockWidget_searchableKeys = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_annotationLabelsDefiningSearchableKeys"),
        QStringLiteral("Select annotation labels to define searchable keywords"), QStringList(),
        QList<int>());
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_searchableKeys, row + 1, 0);

    d_comboBoxBuildingBlockWidget_outputFormat = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_outputFormat"),
        QStringLiteral("Select output format"),
        { QStringLiteral("Tab-delimited"), QStringLiteral("JSON") }, QList<QVariant>());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_outputFormat, row + 2, 0);

    d_selectOutputDirectory = new SelectDirectoryBuildingBlockWidget(this,
        QStringLiteral("d_selectOutputDirectory"), QStringLiteral("Select output directory"), true);
    d_gridLayout->addWidget(d_selectOutputDirectory, row + 3, 0);

    // Connected last, when the four blocks that the slot refills exist. A subclass that connects
    // to the same signal after this call gets its slot run after the refill, as Qt calls slots in
    // the order of connection.
    connect(d_orientationBuildingBlockWidget, &OrientationBuildingBlockWidget::orientationChanged,
        this, &GeneSetDialogBase::orientationChanged);
    // The signal reports later changes only, so the selectors get their first contents from this
    // direct call.
    orientationChanged(d_orientationBuildingBlockWidget->selectedOrientation());
}

// Needs both the leading and the trailing blocks, because the searchable keys it refills belong to
// the trailing group.
void GeneSetDialogBase::orientationChanged(BaseMatrix::Orientation orientation)
{
    GeneSetDialogFunctions::refillFromOrientation(*d_dataset, d_selectedOnly, orientation,
        d_itemsSelectorBuildingBlockWidget_variables, d_itemsSelectorBuildingBlockWidget_items,
        d_itemsSelectorBuildingBlockWidget_searchableKeys,
        d_comboBoxBuildingBlockWidget_annotationLabelUsedToMatch);
}

// Reads the present state of the widgets, so all three add methods must have run; a block that was
// not added would be a null pointer here. It checks nothing: refusing an incomplete choice is left
// to the subclass and the worker.
void GeneSetDialogBase::readCommonParameters(GeneSetWorkerBase::GeneSetParameters &parameters) const
{
    // Only the identifiers are kept, the first half of the pair; the labels were set without
    // indexes of their own.
    parameters.d_annotationLabelsDefiningSearchableKeys
        = d_itemsSelectorBuildingBlockWidget_searchableKeys->selectedItemsIdentifierAndNumber()
              .first;
    parameters.d_annotationLabelUsedToMatch
        = d_comboBoxBuildingBlockWidget_annotationLabelUsedToMatch->pointerToInternalComboBox()
              ->currentText();
    parameters.d_dataset = d_dataset;
    parameters.d_exportDirectory = d_selectOutputDirectory->pointerToInternalLineEdit()->text();
    parameters.d_maximumSizeOfGeneSet
        = d_spinBoxBuildingBlockWidget_maximumSizeOfGeneSet->pointerToInternalSpinBox()->value();
    parameters.d_minimumSizeOfGeneSet
        = d_spinBoxBuildingBlockWidget_minimumSizeOfGeneSet->pointerToInternalSpinBox()->value();
    // Read even when permutations are disabled, so the number has a meaning only together with
    // d_performPermutations.
    parameters.d_numberOfPermutations
        = d_spinBoxBuildingBlockWidget_numberOfPermutations->pointerToInternalSpinBox()->value();
    parameters.d_orientation = d_orientationBuildingBlockWidget->selectedOrientation();
    parameters.d_outputFormat
        = d_comboBoxBuildingBlockWidget_outputFormat->pointerToInternalComboBox()->currentText();
    // The comparison binds tighter than the assignment, so the field receives true for "Enabled"
    // and false for any other text.
    parameters.d_performPermutations
        = d_comboBoxBuildingBlockWidget_performPermutations->pointerToInternalComboBox()
              ->currentText()
        == QLatin1String("Enabled");
    // Here and for the variables the whole pair is kept, identifiers together with their indexes
    // in the dataset's header.
    parameters.d_selectedItemIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_items->selectedItemsIdentifierAndNumber();
    parameters.d_selectedVariableIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_variables->selectedItemsIdentifierAndNumber();
}

// This and the accessors below hand out the dialog's own block, not a copy, and return null until
// the add method that creates the block has run.
OrientationBuildingBlockWidget *GeneSetDialogBase::orientationBlock() const
{
    return d_orientationBuildingBlockWidget;
}

ItemsSelectorBuildingBlockWidget *GeneSetDialogBase::probesSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_items;
}

SelectMultipleFilesBuildingBlockWidget *GeneSetDialogBase::geneSetFilesBlock() const
{
    return d_selectMultipleFilesBuildingBlockWidget;
}

ComboBoxBuildingBlockWidget *GeneSetDialogBase::matchLabelBlock() const
{
    return d_comboBoxBuildingBlockWidget_annotationLabelUsedToMatch;
}

SpinBoxBuildingBlockWidget *GeneSetDialogBase::minimumSizeBlock() const
{
    return d_spinBoxBuildingBlockWidget_minimumSizeOfGeneSet;
}

SpinBoxBuildingBlockWidget *GeneSetDialogBase::maximumSizeBlock() const
{
    return d_spinBoxBuildingBlockWidget_maximumSizeOfGeneSet;
}

ComboBoxBuildingBlockWidget *GeneSetDialogBase::performPermutationsBlock() const
{
    return d_comboBoxBuildingBlockWidget_performPermutations;
}

SpinBoxBuildingBlockWidget *GeneSetDialogBase::numberOfPermutationsBlock() const
{
    return d_spinBoxBuildingBlockWidget_numberOfPermutations;
}

// A change of orientation refills this block instead of replacing it, so the pointer stays valid
// while the selection in it is lost.
ItemsSelectorBuildingBlockWidget *GeneSetDialogBase::searchableKeysSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_searchableKeys;
}

ComboBoxBuildingBlockWidget *GeneSetDialogBase::outputFormatBlock() const
{
    return d_comboBoxBuildingBlockWidget_outputFormat;
}

SelectDirectoryBuildingBlockWidget *GeneSetDialogBase::outputDirectoryBlock() const
{
    return d_selectOutputDirectory;
}
