/*
 * Lets the user choose the annotation label whose values are to become the new identifiers, and
 * starts that operation. The label list is created empty and filled by refillForOrientation(),
 * because row and column annotations have their own labels. initializeParameters() copies the
 * chosen label into the struct defined by the worker class.
 */
#include "replaceidentifiersdialog.h"

#include "annotations.h"
#include "basedataset.h"
#include "comboboxbuildingblockwidget.h"
#include "datasetcommand.h"
#include "replaceidentifiersworkerclass.h"

#include <QComboBox>
#include <QGridLayout>

using Parameters = ReplaceIdentifiersWorkerClass::Parameters;

ReplaceIdentifiersDialog::ReplaceIdentifiersDialog(QWidget *parent, const QString &title,
    const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset, bool selectedOnly)
    : BaseIdentifiersDialog(parent, title, identifierForSettings, std::move(dataset), selectedOnly)
{
    d_parameters = new Parameters;
    // Runs in this constructor so that virtual calls inside it can reach the overrides of this
    // class.
    setupWidgets();
}

ReplaceIdentifiersDialog::~ReplaceIdentifiersDialog()
{
    // Cast back to the allocated type so that the members of the struct are destroyed too.
    delete static_cast<Parameters *>(d_parameters);
}

void ReplaceIdentifiersDialog::initializeCommandWidgets()
{
    d_comboBoxBuildingBlockWidget_annotationLabelDefiningNewIdentifiers
        = new ComboBoxBuildingBlockWidget(this,
            QStringLiteral("comboBoxBuildingBlockWidget_annotationLabelDefiningNewIdentifiers"),
            QStringLiteral("Select annotation label defining new identifiers"), QStringList(),
            QList<QVariant>());
    d_gridLayout->addWidget(
        d_comboBoxBuildingBlockWidget_annotationLabelDefiningNewIdentifiers, 2, 0);
}

void ReplaceIdentifiersDialog::refillForOrientation(BaseMatrix::Orientation orientation)
{
    QComboBox *comboBox = d_comboBoxBuildingBlockWidget_annotationLabelDefiningNewIdentifiers
                              ->pointerToInternalComboBox();
    // Without the clearing, labels of the previous orientation would remain selectable. Clearing
    // also drops the current choice.
    comboBox->clear();
    comboBox->insertItems(comboBox->count(), d_baseDataset->annotations(orientation).labels());
}

void ReplaceIdentifiersDialog::initializeParameters()
{
    auto *parameters = static_cast<Parameters *>(d_parameters);
    // The label is passed on as text, not as a row number; the text is empty when the dataset has
    // no labels for this orientation.
    parameters->annotationLabelDefiningNewIdentifiers
        = d_comboBoxBuildingBlockWidget_annotationLabelDefiningNewIdentifiers
              ->pointerToInternalComboBox()
              ->currentText();
    fillCommonParameters(*parameters);
}

ComboBoxBuildingBlockWidget *ReplaceIdentifiersDialog::annotationLabelBlock() const
{
    return d_comboBoxBuildingBlockWidget_annotationLabelDefiningNewIdentifiers;
}

namespace OperationCommands {

// The worker type given here must be the one whose Parameters the dialog allocates, since the
// struct travels as an untyped pointer.
bool replaceIdentifierWithAnnotationValue(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool showSelectedOnly, const StartProcess &startProcess)
{
    return runDatasetCommand<ReplaceIdentifiersDialog, ReplaceIdentifiersWorkerClass>(parent,
        statusBar,
        QStringLiteral("could not replace identifier with annotation value, no dataset selected"),
        QStringLiteral("Replace identifier with annotation value"),
        QStringLiteral("replaceIdentifiersDialog"), currentDataset, showSelectedOnly, startProcess);
}

} // namespace OperationCommands
