/*
 * Carries a plot command from its start to its finished charts on behalf of a worker, through
 * whose signals all logging, progress and results go out. A command calls start first, then logs
 * its parameters and opens the template, and then makes one plot or a series of them. With an
 * export directory each chart is built, styled and written to a file; without one a chart has to
 * pass a limit on its counts and then a check before it is announced as a result item. The export
 * settings, file suffix and template chart are kept between these calls, so their order matters.
 */
#include "plotcommandframe.h"

#include "annotations.h"
#include "basechart.h"
#include "basedataset.h"
#include "baseworkerclass.h"
#include "chartcheck.h"
#include "convertfunctions.h"
#include "copychartparameters.h"
#include "exportplottofile.h"
#include "logtext.h"
#include "openplotfromfile.h"
#include "plotcheck.h"
#include "plotresultitem.h"
#include "result.h"

#include <QDir>
#include <QThread>
#include <QtCharts/QChart>

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using LogText::quoted;

// A refused chart's data (tens of thousands of small blocks) stays with glibc's allocator
// otherwise, held by the process for nothing.
void giveMemoryBack()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

// The worker is only pointed to and has to outlive the frame, which emits its signals and calls
// its methods.
PlotCommandFrame::PlotCommandFrame(BaseWorkerClass *worker, const PlotCommandTexts &texts)
    : d_worker(worker)
    , d_texts(texts)
{
}

PlotCommandFrame::~PlotCommandFrame() = default;

// Returns false after logging the error and quitting the thread, so the caller has nothing left to
// do but return. The settings are stored first because later calls read them from here.
bool PlotCommandFrame::start(const PlotExportSettings &exportSettings)
{
    d_exportSettings = exportSettings;
    d_suffix = suffixOfTypeOfPlot(exportSettings.typeOfPlot);
    emit d_worker->processStarted(d_texts.processTitle);
    const QString &exportDirectory = exportSettings.exportDirectory;
    // An empty directory passes, as it means that the plots are shown and not exported.
    if (!exportDirectory.isEmpty() && !QDir(exportDirectory).exists()) {
        emit d_worker->appendLogItem(LogListModel::Error,
            QStringLiteral("no valid export directory : ") + LogText::quotedPath(exportDirectory));
        quit();
        return false;
    }
    // Shown plots need a result to hold their items, so it is announced before any of them is
    // made; an export has none.
    if (exportDirectory.isEmpty())
        d_worker->announceResult(new Result(nullptr, d_texts.resultName));
    return true;
}

void PlotCommandFrame::logParameter(const QString &text) const
{
    emit d_worker->appendLogItem(LogListModel::Parameter, text);
}

void PlotCommandFrame::logDatasetAndOrientation(
    const BaseDataset &dataset, BaseMatrix::Orientation orientation) const
{
    logParameter(QStringLiteral("dataset: ") + quoted(dataset.name()));
    logParameter(QStringLiteral("orientation: ") + BaseMatrix::orientationToString(orientation));
}

void PlotCommandFrame::logNumbersSelected(int numberOfVariables, int numberOfItems) const
{
    logParameter(
        QStringLiteral("number of variables selected: ") + QString::number(numberOfVariables));
    logParameter(QStringLiteral("number of items selected: ") + QString::number(numberOfItems));
}

void PlotCommandFrame::logSubsets(
    const QString &subsetsLabel, const QStringList &subsetIdentifiers) const
{
    if (subsetsLabel.isEmpty())
        return;
    logParameter(QStringLiteral("annotation label defining subsets: ") + quoted(subsetsLabel));
    logParameter(
        QStringLiteral("subset identifiers: ") + ConvertFunctions::toString(subsetIdentifiers));
}

// Any value other than 1 is logged as polar.
void PlotCommandFrame::logChartType(int chartType) const
{
    logParameter(chartType == 1 ? QStringLiteral("chart type: cartesian")
                                : QStringLiteral("chart type: polar"));
}

void PlotCommandFrame::logPlotMode(const QString &plotMode) const
{
    logParameter(QStringLiteral("plot mode: ") + plotMode);
}

// Has to run after start, which stores the settings read here, and before the plots are made, as
// buildChart takes its styling from the template opened here.
void PlotCommandFrame::logExportParametersAndOpenTemplate(const QString &templatePlot)
{
    const PlotExportSettings &e = d_exportSettings;
    if (!e.exportDirectory.isEmpty()) {
        // A size of -1 stands for autoscale, so it is logged in words and not as a number.
        logParameter(e.widthOfPlot == -1
                ? QStringLiteral("autoscale width of plot")
                : QStringLiteral("width of plot: ") + QString::number(e.widthOfPlot));
        logParameter(e.heightOfPlot == -1
                ? QStringLiteral("autoscale height of plot")
                : QStringLiteral("height of plot: ") + QString::number(e.heightOfPlot));
        logParameter(QStringLiteral("dpi of plot: ") + QString::number(e.dpiOfPlot));
        logParameter(QStringLiteral("export type of plot: ") + e.typeOfPlot);
        logParameter(QStringLiteral("export directory: ") + LogText::quotedPath(e.exportDirectory));
    }
    if (templatePlot.isEmpty())
        return;
    logParameter(QStringLiteral("template plot selected: ") + quoted(templatePlot));
    // The path is kept for the warning given when the template's styling makes a plot too costly.
    d_templatePlot = templatePlot;

    emit d_worker->startProgress(0, QStringLiteral("Opening template plot"), 0.0, 0.0);
    bool error = false;
    QString errorMessage;
    {
        // A template that fails to open is logged and leaves d_templateChart null; the command
        // goes on and its plots keep their own look. On success the shared pointer keeps the chart
        // after the opener is gone.
        OpenPlotFromFile opener(nullptr, templatePlot, &error, &errorMessage);
        if (error)
            emit d_worker->appendLogItem(LogListModel::Error, errorMessage);
        else
            d_templateChart = opener.chart();
    }
    emit d_worker->stopProgress(0);
}

bool PlotCommandFrame::isSinglePlotMode(const QString &plotMode) const
{
    // An exact comparison: a text that differs even in case is not the single-plot mode.
    return plotMode == d_texts.singlePlotModeText;
}

QString PlotCommandFrame::titleOfVariable(const BaseDataset &dataset,
    BaseMatrix::Orientation orientation, const QString &label, const QString &identifier)
{
    return label.isEmpty() ? identifier
                           : dataset.annotations(orientation).value(identifier, label).toString();
}

void PlotCommandFrame::makeSinglePlot(const BuildChart &build, const CountChart &count)
{
    emit d_worker->startProgress(0, d_texts.singlePlotProgressText, 0.0, 0.0);
    if (!d_exportSettings.exportDirectory.isEmpty()) {
        // No title is passed for a single plot, so the file piece alone names it.
        exportPlot(build, QString(), d_texts.singlePlotFilePiece);
    } else if (!refusedByCounts(count, d_texts.singlePlotItemName, false)) {
        BuiltChart built = buildChart(build);
        // Checked in a statement of its own, because built is moved away in the next call and the
        // order in which arguments are evaluated is not fixed.
        const ChartCheck::Verdict verdict = ChartCheck::check(built.chart);
        finishChart(build, std::move(built), verdict, d_texts.singlePlotItemName, false);
    } else {
        giveMemoryBack();
    }
    emit d_worker->stopProgress(0);
}

// Returns false if an interruption was requested, with the thread already told to quit; after
// true, quitting is left to the caller. A request is noticed only between two plots, so the chart
// at hand is always completed.
bool PlotCommandFrame::makePerPlot(
    int numberOfPlots, const BuildChartAt &build, const TitleAt &title, const CountChartAt &count)
{
    emit d_worker->startProgress(0, d_texts.perPlotProgressText, 0.0, double(numberOfPlots));
    const auto stopped = [this] {
        if (!QThread::currentThread()->isInterruptionRequested())
            return false;
        quit();
        return true;
    };
    if (!d_exportSettings.exportDirectory.isEmpty()) {
        // One at a time: an export needs no check, and holds no other chart meanwhile.
        for (int plot = 0; plot < numberOfPlots; ++plot) {
            // The lambda fixes the plot number, which turns a builder for any plot into the
            // builder for one that exportPlot expects.
            exportPlot([&build, plot] { return build(plot); }, title(plot),
                d_texts.perPlotFilePiece);
            if (stopped())
                return false;
            emit d_worker->updateProgress(0, double(plot + 1));
        }
        emit d_worker->stopProgress(0);
        return true;
    }

    // Those the counts let through are built first, so that one probe start checks them all.
    QVector<int> plots;
    // plots, built and charts run in parallel. If plot 1 of four is refused by its counts, plots
    // holds 0, 2 and 3, and index 1 in each list belongs to plot 2.
    QVector<BuiltChart> built;
    QVector<QSharedPointer<QtCharts::QChart>> charts;
    for (int plot = 0; plot < numberOfPlots; ++plot) {
        // Without a count function the wrapper has to stay empty as well, since refusedByCounts
        // tests it to skip the limit.
        const CountChart countPlot
            = count ? CountChart([&count, plot] { return count(plot); }) : CountChart();
        if (refusedByCounts(countPlot, d_texts.perPlotItemNamePrefix + title(plot), true)) {
            giveMemoryBack();
        } else {
            plots.append(plot);
            built.append(buildChart([&build, plot] { return build(plot); }));
            charts.append(built.last().chart);
        }
        if (stopped())
            return false;
    }
    // With nothing left to check, no probe is started.
    const QVector<ChartCheck::Verdict> verdicts
        = charts.isEmpty() ? QVector<ChartCheck::Verdict>() : ChartCheck::check(charts);
    // These extra references have to go, or a chart refused in finishChart would stay in memory
    // until the loop ends.
    charts.clear();
    for (int i = 0; i < plots.size(); ++i) {
        const int plot = plots.at(i);
        // Moving the entry out lets each chart go as soon as its plot is finished. value(i) gives
        // a default verdict should the list be shorter than expected.
        finishChart([&build, plot] { return build(plot); }, std::move(built[i]),
            verdicts.value(i), d_texts.perPlotItemNamePrefix + title(plot), true);
        if (stopped())
            return false;
        // Progress counts plots by their number, refused ones included: with plots 0, 2 and 3 it
        // goes to 1, 3 and 4.
        emit d_worker->updateProgress(0, double(plot + 1));
    }
    emit d_worker->stopProgress(0);
    return true;
}

// Words the error for a plot that is left out. The advice depends on the mode: splitting into one
// plot per variable is suggested only where that has not been done yet.
QString PlotCommandFrame::refusalLine(const QString &plot, bool exporting,
    const ChartCheck::Verdict &verdict, bool onePlotPerVariable)
{
    QString line = QStringLiteral("plot ") + quoted(plot)
        + (exporting ? QStringLiteral(" is not exported: ") : QStringLiteral(" is not shown: "))
        + verdict.reason;
    // A check that was stopped or whose probe failed says nothing about the chart's cost, so
    // neither a cost nor advice is added.
    if (verdict.stopped || verdict.probeFailed)
        return line;
    // Only a shown chart is refused for its cost: an export draws under limits of its own.
    // Splitting a plot that holds one variable is no way out.
    return line + QStringLiteral("; it draws ") + verdict.cost
        + (onePlotPerVariable
                ? QStringLiteral("; choose fewer variables or export the plots to a file")
                : QStringLiteral("; choose fewer variables, one plot per variable, or export the "
                                 "plots to a file"));
}

// Words the warning for a plot that is accepted only without the template; styled is the verdict
// on the chart while it still had the template's look.
QString PlotCommandFrame::templateRefusalLine(
    const QString &templatePlot, const QString &plot, const ChartCheck::Verdict &styled)
{
    return QStringLiteral("template plot ") + quoted(templatePlot)
        + QStringLiteral(" is not applied to plot ") + quoted(plot) + QStringLiteral(": ")
        + styled.reason + QStringLiteral("; with its styling the plot draws ") + styled.cost
        + QStringLiteral("; the plot keeps its own look");
}

QString PlotCommandFrame::countsRefusalReason(double timesReference, double limit)
{
    // Whole times where they are many, three digits where they are few.
    const auto times = [](double value) {
        // 250.7 becomes "250" and 3.14159 becomes "3.14". The cap of 9e18 keeps the cast within
        // qint64, which ends near 9.22e18, even for an infinite value.
        return value >= 100.0 ? QString::number(qint64(std::min(value, 9e18)))
                              : QString::number(value, 'g', 3);
    };
    // Both values go into one arg call, so a text put in for %1 is not searched again for %2.
    return QStringLiteral("by its counts alone the chart takes at least %1 times what the check's "
                          "plain chart takes, past the %2 times it allows")
        .arg(times(timesReference), times(limit));
}

// Refuses and logs a chart before it is built, which saves the cost of building it. False means
// only that the counts do not rule it out: the built chart still has to pass ChartCheck.
bool PlotCommandFrame::refusedByCounts(
    const CountChart &count, const QString &itemName, bool onePlotPerVariable) const
{
    // A template's styling may make a chart cheaper than its counts say.
    if (!count || d_templateChart)
        return false;
    const DrawnCounts counts = count();
    const double times = counts.timesReference();
    const double limit = PlotCheck::limits().timesReference;
    // A value equal to the limit passes, and so does one that is not a number, as no comparison
    // with it is true.
    if (!(times > limit))
        return false;
    ChartCheck::Verdict verdict;
    verdict.reason = countsRefusalReason(times, limit);
    verdict.cost = counts.text();
    emit d_worker->appendLogItem(
        LogListModel::Error, refusalLine(itemName, false, verdict, onePlotPerVariable));
    return true;
}

PlotCommandFrame::BuiltChart PlotCommandFrame::buildChart(const BuildChart &build) const
{
    // The builder drops its reference in the GUI thread when it goes; an item keeps the chart.
    BuiltChart built;
    // The builder takes ownership of the object that build returns, which must not be null, as its
    // chart is asked for at once.
    built.builder.reset(build());
    built.chart = built.builder->chart();
    if (d_templateChart) {
        // The object is needed only for what it does to the built chart while it exists; the
        // template chart serves as the source for each plot.
        CopyChartParameters copy(nullptr, built.chart.data(), d_templateChart.data());
    }
    return built;
}

// Builds and writes one chart, which is released on return, so a series of exports does not pile
// up in memory.
void PlotCommandFrame::exportPlot(
    const BuildChart &build, const QString &title, const QString &filePiece)
{
    const QString path = d_worker->exportFilePath(title, d_exportSettings.exportDirectory,
        filePiece, d_suffix, QStringLiteral("plot"), QStringLiteral("plot"));
    // An export draws in a process of its own under limits of its own, so a chart too costly for
    // the window still goes to a file, with its template.
    const BuiltChart built = buildChart(build);
    exportChart(*built.chart, path);
}

// Takes over a built chart with its verdict and ends in one of three ways: the chart is announced
// as it is, announced without the template after a warning, or dropped with an error line.
void PlotCommandFrame::finishChart(const BuildChart &build, BuiltChart built,
    ChartCheck::Verdict verdict, const QString &itemName, bool onePlotPerVariable)
{
    QSharedPointer<BaseChart> chartBuilder = std::move(built.builder);
    QSharedPointer<QtCharts::QChart> chart = std::move(built.chart);
    // Shown only within the check an opened file passes; a template's styling that goes past it
    // is left off, as a template that does not open is.
    if (d_templateChart && !verdict.accepted && !verdict.stopped && !verdict.probeFailed) {
        // Kept for the warning, because verdict is overwritten by the second check.
        const ChartCheck::Verdict styled = verdict;
        chart.reset();
        // Calls build directly and not buildChart, which would apply the template again.
        chartBuilder.reset(build());
        chart = chartBuilder->chart();
        // The rebuilt chart needs its own check, as the first verdict was about the styled one.
        verdict = ChartCheck::check(chart);
        // A chart refused in its own look too gets its own line alone.
        if (verdict.accepted)
            emit d_worker->appendLogItem(
                LogListModel::Warning, templateRefusalLine(d_templatePlot, itemName, styled));
    }
    if (!verdict.accepted) {
        emit d_worker->appendLogItem(
            LogListModel::Error, refusalLine(itemName, false, verdict, onePlotPerVariable));
        // The builder's reference goes last, so the chart is deleted before the memory is given
        // back.
        chart.reset();
        chartBuilder.reset();
        giveMemoryBack();
        return;
    }

    // The item is given the chart but not the builder, whose reference ends with this method.
    d_worker->announceResultItem(new PlotResultItem(nullptr, itemName, chart));
}

void PlotCommandFrame::exportChart(QtCharts::QChart &chart, const QString &path) const
{
    bool error = false;
    QString errorMessage;
    {
        // The export happens within this inner scope, so error and errorMessage are declared
        // outside it and read once the exporter is gone.
        ExportPlotToFile exporter(nullptr, &chart, path, d_exportSettings.widthOfPlot,
            d_exportSettings.heightOfPlot, d_exportSettings.dpiOfPlot, &error, &errorMessage);
    }
    // A failed export is logged and not returned, so a series goes on with its next plot.
    if (error)
        emit d_worker->appendLogItem(LogListModel::Error, errorMessage);
}

void PlotCommandFrame::quit() const
{
    // Asks the event loop of the calling thread to end, so it has to be called from the worker's
    // thread. It returns at once and the code after it still runs, which is why the callers return
    // themselves.
    QThread::currentThread()->quit();
}

const PlotCommandTexts &PlotCommandFrame::texts() const
{
    return d_texts;
}

const QString &PlotCommandFrame::suffix() const
{
    return d_suffix;
}

// Null if no template was chosen or if it could not be opened.
const QSharedPointer<QtCharts::QChart> &PlotCommandFrame::templateChart() const
{
    return d_templateChart;
}

// Takes the suffix from a file-filter text: "PNG (*.png)" splits at the dot into "PNG (*" and
// "png)", and dropping the bracket leaves "png". A text without a dot gives an empty suffix.
QString PlotCommandFrame::suffixOfTypeOfPlot(const QString &typeOfPlot)
{
    const QStringList parts = typeOfPlot.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return QString();
    return QString(parts.at(1)).remove(QLatin1Char(')'));
}
