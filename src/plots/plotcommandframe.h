#ifndef PLOTCOMMANDFRAME_H
#define PLOTCOMMANDFRAME_H

#include "basematrix.h"
#include "chartcheck.h"
#include "drawncounts.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>

class BaseChart;
class BaseDataset;
class BaseWorkerClass;

namespace QtCharts {
class QChart;
}

// The fixed texts of one plot command. File pieces come without the directory separator.
struct PlotCommandTexts
{
    QString processTitle;
    QString resultName;
    QString singlePlotModeText;
    QString singlePlotProgressText;
    QString singlePlotItemName;
    QString singlePlotFilePiece;
    QString perPlotProgressText;
    QString perPlotItemNamePrefix;
    QString perPlotFilePiece;
};

// The five values of the plot export block as a command's record holds them.
struct PlotExportSettings
{
    QString exportDirectory;
    QString typeOfPlot;
    int dpiOfPlot = 1200;
    int heightOfPlot = -1;
    int widthOfPlot = -1;
};

// The part every plot worker shares, run from its doWork in the worker thread: the process start
// and export-directory check, the common echo lines, the template plot, and the finishing of each
// chart (template appearance, then a plot item of the result or a file in the export directory).
// The worker keeps it as a member, so the template chart lives as long as the worker.
class PlotCommandFrame
{
public:
    // A chart builder, constructed with no parent, whose chart() is the finished chart.
    using BuildChart = std::function<BaseChart *()>;
    using BuildChartAt = std::function<BaseChart *(int plot)>;
    using TitleAt = std::function<QString(int plot)>;
    // What the chart will draw, counted from the command's data in the worker thread before any
    // chart object is built.
    using CountChart = std::function<DrawnCounts()>;
    using CountChartAt = std::function<DrawnCounts(int plot)>;

    PlotCommandFrame(BaseWorkerClass *worker, const PlotCommandTexts &texts);
    ~PlotCommandFrame();

    // Announces the process. A named export directory that does not exist ends the run (thread
    // quit) with false; without export directory the command's result is announced at once.
    bool start(const PlotExportSettings &exportSettings);

    // The same from a command's record with the five export fields.
    template <typename Parameters> bool startWith(const Parameters &p)
    {
        return start(
            { p.exportDirectory, p.typeOfPlot, p.dpiOfPlot, p.heightOfPlot, p.widthOfPlot });
    }

    // The dataset, orientation and the numbers of chosen variables and items of a record.
    template <typename Parameters> void logSelection(const Parameters &p) const
    {
        logDatasetAndOrientation(*p.baseDataset, p.orientation);
        logNumbersSelected(
            p.variableIdentifiersAndIndexes.first.size(), p.itemIdentifiersAndIndexes.first.size());
    }

    void logParameter(const QString &text) const;
    void logDatasetAndOrientation(
        const BaseDataset &dataset, BaseMatrix::Orientation orientation) const;
    void logNumbersSelected(int numberOfVariables, int numberOfItems) const;
    // The subsets label and the chosen identifiers, only when a label is set.
    void logSubsets(const QString &subsetsLabel, const QStringList &subsetIdentifiers) const;
    void logChartType(int chartType) const;
    void logPlotMode(const QString &plotMode) const;
    // The export lines when exporting, then the template line; opens the template plot.
    void logExportParametersAndOpenTemplate(const QString &templatePlot);

    bool isSinglePlotMode(const QString &plotMode) const;

    // The title of a variable's own chart: its identifier, or the text of its value under the
    // label when one is set (empty when it has none).
    static QString titleOfVariable(const BaseDataset &dataset, BaseMatrix::Orientation orientation,
        const QString &label, const QString &identifier);

    // One chart for everything; no stop request is looked for. A chart to be shown that its
    // counts alone put past the check is refused before it is built.
    void makeSinglePlot(const BuildChart &build, const CountChart &count = {});
    // One chart per plot, named by its title; the charts to be shown are checked in one probe
    // run. After a stop request it quits the thread and returns false.
    bool makePerPlot(int numberOfPlots, const BuildChartAt &build, const TitleAt &title,
        const CountChartAt &count = {});

    // Ends the run.
    void quit() const;

    const PlotCommandTexts &texts() const;
    const QString &suffix() const;
    const QSharedPointer<QtCharts::QChart> &templateChart() const;

    // The text after the first "." of an export type, without ")": "png" for
    // "Portable Network Graphics (*.png)".
    static QString suffixOfTypeOfPlot(const QString &typeOfPlot);

    // The error line of a chart the check refused, and the warning line of a template whose
    // styling it refused; plot is the item's name or the export's path. The advice of a chart
    // refused for its cost leaves out one plot per variable where each plot is one already.
    static QString refusalLine(const QString &plot, bool exporting,
        const ChartCheck::Verdict &verdict, bool onePlotPerVariable);
    static QString templateRefusalLine(
        const QString &templatePlot, const QString &plot, const ChartCheck::Verdict &styled);
    // The reason of a chart refused by its counts: they alone take that many times the check's
    // plain chart, past its limit.
    static QString countsRefusalReason(double timesReference, double limit);

private:
    // A chart built and styled with the template; the builder keeps it.
    struct BuiltChart
    {
        QSharedPointer<BaseChart> builder;
        QSharedPointer<QtCharts::QChart> chart;
    };
    BuiltChart buildChart(const BuildChart &build) const;
    // Hands a checked chart over as a plot item; build runs again for the chart's own look when
    // the template's styling is refused.
    void finishChart(const BuildChart &build, BuiltChart built, ChartCheck::Verdict verdict,
        const QString &itemName, bool onePlotPerVariable);
    // Builds the chart with its template and draws it into its file, unchecked.
    void exportPlot(const BuildChart &build, const QString &title, const QString &filePiece);
    // Refuses a chart to be shown whose counts alone go past the check's limit; true when it did.
    bool refusedByCounts(
        const CountChart &count, const QString &itemName, bool onePlotPerVariable) const;
    // Draws the chart into the file in the export's own process; a failure is an error line.
    void exportChart(QtCharts::QChart &chart, const QString &path) const;

    BaseWorkerClass *d_worker;
    PlotCommandTexts d_texts;
    PlotExportSettings d_exportSettings;
    QString d_suffix;
    QString d_templatePlot;
    QSharedPointer<QtCharts::QChart> d_templateChart;
};

#endif // PLOTCOMMANDFRAME_H
