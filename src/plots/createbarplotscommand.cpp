/*
 * Runs the six bar plot commands, which differ only in their texts, settings name and bar series
 * type. Each public function packs these into a small record and passes it to one shared routine,
 * which checks for a dataset, shows the dialog, sets the series type and starts the worker. The
 * result is true only when a worker was handed to the process starter; a missing dataset or a
 * cancelled dialog gives false.
 */
#include "plotcommands.h"

#include "createbarplotsdialog.h"
#include "createbarplotsworkerclass.h"

#include <QStatusBar>

namespace PlotCommands {

namespace {

using QtCharts::QAbstractSeries;

// What sets one bar plot command apart from the others. The texts are pointers to string literals,
// so the record owns nothing and can be built as a temporary for each call.
struct BarPlotCommand
{
    const char *message;
    const char *title;
    // Differs for each of the six commands, so no two of their dialogs use the same settings name.
    const char *identifierForSettings;
    QAbstractSeries::SeriesType seriesType;
};

bool createBarPlots(const BarPlotCommand &command, QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess)
{
    const QSharedPointer<BaseDataset> dataset = currentDataset();
    if (!dataset) {
        // The status bar may be null; the message is then dropped, but the result is still false.
        if (statusBar)
            statusBar->showMessage(QString::fromLatin1(command.message), 5000);
        return false;
    }
    // Every entry builds the dialog for vertical bars and writes its own type after OK.
    CreateBarPlotsDialog dialog(parent, QString::fromLatin1(command.title),
        QString::fromLatin1(command.identifierForSettings), dataset, selectedOnly,
        QAbstractSeries::SeriesTypeBar);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Must come before the worker is built, because the worker copies the record. The cast has to
    // name the type the dialog allocated, since the pointer itself carries no type.
    static_cast<CreateBarPlotsWorkerClass::Parameters *>(dialog.parameters())->seriesType
        = command.seriesType;
    // The dialog deletes its record when this function returns; the worker lives on with its own
    // copy.
    startProcess(new CreateBarPlotsWorkerClass(nullptr, dialog.parameters()));
    return true;
}

} // namespace

bool createVerticalBarPlots(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess)
{
    return createBarPlots(
        { "could not create vertical bar plots, no dataset selected", "Create vertical bar plots",
            "createVerticalBarPlotsDialog", QAbstractSeries::SeriesTypeBar },
        parent, statusBar, currentDataset, selectedOnly, startProcess);
}

// Stacked bars pile the bar sets up within a category: values 2 and 3 make one bar that reaches 5.
bool createVerticalStackedBarPlots(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess)
{
    return createBarPlots(
        { "could not create vertical stacked bar plots, no dataset selected",
            "Create vertical stacked bar plots", "createVerticalStackedBarPlotsDialog",
            QAbstractSeries::SeriesTypeStackedBar },
        parent, statusBar, currentDataset, selectedOnly, startProcess);
}

// Percent bars show shares of the category's total: values 1 and 3 take 25 and 75 percent.
bool createVerticalPercentBarPlots(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess)
{
    return createBarPlots(
        { "could not create vertical percent bar plots, no dataset selected",
            "Create vertical percentage bar plots", "createVerticalPercentageBarPlotsDialog",
            QAbstractSeries::SeriesTypePercentBar },
        parent, statusBar, currentDataset, selectedOnly, startProcess);
}

bool createHorizontalBarPlots(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess)
{
    return createBarPlots({ "could not create horizontal bar plots, no dataset selected",
                              "Create horizontal bar plots", "createHorizontalBarPlotsDialog",
                              QAbstractSeries::SeriesTypeHorizontalBar },
        parent, statusBar, currentDataset, selectedOnly, startProcess);
}

bool createHorizontalStackedBarPlots(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess)
{
    return createBarPlots(
        { "could not create horizontal stacked bar plots, no dataset selected",
            "Create horizontal stacked bar plots", "createHorizontalStackedBarPlotsDialog",
            QAbstractSeries::SeriesTypeHorizontalStackedBar },
        parent, statusBar, currentDataset, selectedOnly, startProcess);
}

bool createHorizontalPercentBarPlots(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess)
{
    return createBarPlots(
        { "could not create horizontal percent bar plots, no dataset selected",
            "Create horizontal percentage bar plots", "createHorizontalPercentageBarPlotsDialog",
            QAbstractSeries::SeriesTypeHorizontalPercentBar },
        parent, statusBar, currentDataset, selectedOnly, startProcess);
}

} // namespace PlotCommands
