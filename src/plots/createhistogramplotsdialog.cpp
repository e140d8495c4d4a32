/*
 * Adds the frequency scale and the number of bins to the blocks of SubsetPlotsDialog and turns the
 * choices into worker parameters. The dialog owns the parameter object from constructor to
 * destructor; initializeParameters overwrites its fields from the widgets, so initializeWidgets
 * must have run before.
 */
#include "createhistogramplotsdialog.h"

#include "createhistogramplotsworkerclass.h"
#include "plotdialogframe.h"
#include "spinboxbuildingblockwidget.h"

#include <QGridLayout>
#include <QSpinBox>

CreateHistogramPlotsDialog::CreateHistogramPlotsDialog(QWidget *parent, const QString &title,
    const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset, bool selectedOnly)
    : SubsetPlotsDialog(parent, title, identifierForSettings, dataset, selectedOnly)
{
    // Allocated before the widgets are set up, and freed in the destructor.
    d_parameters = new CreateHistogramPlotsWorkerClass::Parameters;
    setupWidgets();
}

CreateHistogramPlotsDialog::~CreateHistogramPlotsDialog()
{
    // The cast restores the type used with new, so that the strings and lists inside are destroyed
    // too.
    delete static_cast<CreateHistogramPlotsWorkerClass::Parameters *>(d_parameters);
}

void CreateHistogramPlotsDialog::initializeWidgets()
{
    d_comboBoxBuildingBlockWidget_scaleToFrequencies = PlotDialogFrame::addComboBox(this, 5,
        QStringLiteral("comboBoxBuildingBlockWidget_scaleToFrequencies"),
        QStringLiteral("Scale to frequencies per bin"),
        { QStringLiteral("Enabled"), QStringLiteral("Disabled") });
    // The label offers -1 for auto, but the worker treats every number below 1 that way, so 0 has
    // the same effect.
    d_spinBoxBuildingBlockWidget_numberOfBins = new SpinBoxBuildingBlockWidget(this,
        QStringLiteral("spinBoxBuildingBlockWidget_numberOfBins"),
        QStringLiteral("select number of bins (-1 for auto)"), true, 10, -1, 1000, 25, 1, QString(),
        QString());
    d_gridLayout->addWidget(d_spinBoxBuildingBlockWidget_numberOfBins, 6, 0);
    addSharedBlocks(7, 8, 9, 10);
}

void CreateHistogramPlotsDialog::initializeParameters()
{
    auto &p = *static_cast<CreateHistogramPlotsWorkerClass::Parameters *>(d_parameters);
    fillSharedParameters(p);
    p.numberOfBins = d_spinBoxBuildingBlockWidget_numberOfBins->pointerToInternalSpinBox()->value();
    // This compares the visible text, so it must stay equal to the entry given in
    // initializeWidgets; another text reads as false.
    p.scaleToFrequencies
        = d_comboBoxBuildingBlockWidget_scaleToFrequencies->pointerToInternalComboBox()
              ->currentText()
        == QLatin1String("Enabled");
}

ComboBoxBuildingBlockWidget *CreateHistogramPlotsDialog::scaleToFrequenciesBlock() const
{
    return d_comboBoxBuildingBlockWidget_scaleToFrequencies;
}

SpinBoxBuildingBlockWidget *CreateHistogramPlotsDialog::numberOfBinsBlock() const
{
    return d_spinBoxBuildingBlockWidget_numberOfBins;
}
