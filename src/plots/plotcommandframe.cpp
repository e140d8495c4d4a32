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
#include "plotresultitem.h"
#include "result.h"

#include <QDir>
#include <QThread>
#include <QtCharts/QChart>

namespace {

QString quoted(const QString &text)
{
    return LogText::quoted(text);
}

} // namespace

PlotCommandFrame::PlotCommandFrame(BaseWorkerClass *worker, const PlotCommandTexts &texts)
    : d_worker(worker)
    , d_texts(texts)
{
}

PlotCommandFrame::~PlotCommandFrame() = default;

bool PlotCommandFrame::start(const PlotExportSettings &exportSettings)
{
    d_exportSettings = exportSettings;
    d_suffix = suffixOfTypeOfPlot(exportSettings.typeOfPlot);
    emit d_worker->processStarted(d_texts.processTitle);
    const QString &exportDirectory = exportSettings.exportDirectory;
    if (!exportDirectory.isEmpty() && !QDir(exportDirectory).exists()) {
        emit d_worker->appendLogItem(LogListModel::Error,
            QStringLiteral("no valid export directory : ") + LogText::quotedPath(exportDirectory));
        quit();
        return false;
    }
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

void PlotCommandFrame::logChartType(int chartType) const
{
    logParameter(chartType == 1 ? QStringLiteral("chart type: cartesian")
                                : QStringLiteral("chart type: polar"));
}

void PlotCommandFrame::logPlotMode(const QString &plotMode) const
{
    logParameter(QStringLiteral("plot mode: ") + plotMode);
}

void PlotCommandFrame::logExportParametersAndOpenTemplate(const QString &templatePlot)
{
    const PlotExportSettings &e = d_exportSettings;
    if (!e.exportDirectory.isEmpty()) {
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
    d_templatePlot = templatePlot;

    emit d_worker->startProgress(0, QStringLiteral("Opening template plot"), 0.0, 0.0);
    bool error = false;
    QString errorMessage;
    {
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
    return plotMode == d_texts.singlePlotModeText;
}

QString PlotCommandFrame::titleOfVariable(const BaseDataset &dataset,
    BaseMatrix::Orientation orientation, const QString &label, const QString &identifier)
{
    return label.isEmpty() ? identifier
                           : dataset.annotations(orientation).value(identifier, label).toString();
}

void PlotCommandFrame::makeSinglePlot(const BuildChart &build)
{
    emit d_worker->startProgress(0, d_texts.singlePlotProgressText, 0.0, 0.0);
    BuiltChart built = buildChart(build);
    const ChartCheck::Verdict verdict
        = checksCharts() ? ChartCheck::check(built.chart) : ChartCheck::Verdict { true };
    finishChart(build, std::move(built), verdict, d_texts.singlePlotItemName,
        d_texts.singlePlotFilePiece, QString());
    emit d_worker->stopProgress(0);
}

bool PlotCommandFrame::makePerPlot(
    int numberOfPlots, const BuildChartAt &build, const TitleAt &title)
{
    emit d_worker->startProgress(0, d_texts.perPlotProgressText, 0.0, double(numberOfPlots));
    // All built first, so that one probe start checks them all.
    QVector<BuiltChart> built;
    QVector<QSharedPointer<QtCharts::QChart>> charts;
    for (int plot = 0; plot < numberOfPlots; ++plot) {
        built.append(buildChart([&build, plot] { return build(plot); }));
        charts.append(built.last().chart);
        if (QThread::currentThread()->isInterruptionRequested()) {
            quit();
            return false;
        }
    }
    const QVector<ChartCheck::Verdict> verdicts = checksCharts()
        ? ChartCheck::check(charts)
        : QVector<ChartCheck::Verdict>(numberOfPlots, ChartCheck::Verdict { true });
    charts.clear();
    for (int plot = 0; plot < numberOfPlots; ++plot) {
        const QString plotTitle = title(plot);
        finishChart([&build, plot] { return build(plot); }, std::move(built[plot]),
            verdicts.value(plot), d_texts.perPlotItemNamePrefix + plotTitle,
            d_texts.perPlotFilePiece, plotTitle);
        if (QThread::currentThread()->isInterruptionRequested()) {
            quit();
            return false;
        }
        emit d_worker->updateProgress(0, double(plot + 1));
    }
    emit d_worker->stopProgress(0);
    return true;
}

QString PlotCommandFrame::refusalLine(
    const QString &plot, bool exporting, const ChartCheck::Verdict &verdict)
{
    QString line = QStringLiteral("plot ") + quoted(plot)
        + (exporting ? QStringLiteral(" is not exported: ") : QStringLiteral(" is not shown: "))
        + verdict.reason;
    if (verdict.stopped || verdict.probeFailed)
        return line;
    // Only a shown chart is refused for its cost: an export draws under limits of its own.
    return line + QStringLiteral("; it draws ") + verdict.cost
        + QStringLiteral("; choose fewer variables, one plot per variable, or export the plots to "
                         "a file");
}

QString PlotCommandFrame::templateRefusalLine(
    const QString &templatePlot, const QString &plot, const ChartCheck::Verdict &styled)
{
    return QStringLiteral("template plot ") + quoted(templatePlot)
        + QStringLiteral(" is not applied to plot ") + quoted(plot) + QStringLiteral(": ")
        + styled.reason + QStringLiteral("; with its styling the plot draws ") + styled.cost
        + QStringLiteral("; the plot keeps its own look");
}

PlotCommandFrame::BuiltChart PlotCommandFrame::buildChart(const BuildChart &build) const
{
    // The builder drops its reference in the GUI thread when it goes; an item keeps the chart.
    BuiltChart built;
    built.builder.reset(build());
    built.chart = built.builder->chart();
    if (d_templateChart) {
        CopyChartParameters copy(nullptr, built.chart.data(), d_templateChart.data());
    }
    return built;
}

bool PlotCommandFrame::checksCharts() const
{
    return d_templateChart || d_exportSettings.exportDirectory.isEmpty();
}

void PlotCommandFrame::finishChart(const BuildChart &build, BuiltChart built,
    ChartCheck::Verdict verdict, const QString &itemName, const QString &filePiece,
    const QString &title)
{
    QSharedPointer<BaseChart> chartBuilder = std::move(built.builder);
    QSharedPointer<QtCharts::QChart> chart = std::move(built.chart);
    const QString &exportDirectory = d_exportSettings.exportDirectory;
    const bool exporting = !exportDirectory.isEmpty();
    const QString path = exporting ? d_worker->exportFilePath(title, exportDirectory, filePiece,
                             d_suffix, QStringLiteral("plot"), QStringLiteral("plot"))
                                   : QString();
    const QString &plot = exporting ? path : itemName;

    // Shown only within the check an opened file passes; a template's styling that goes past it
    // is left off, as a template that does not open is. An export draws in a process of its own
    // under limits of its own, so a chart too costly for the window can still go to a file.
    if (d_templateChart) {
        if (!verdict.accepted && !verdict.stopped) {
            const ChartCheck::Verdict styled = verdict;
            chart.reset();
            chartBuilder.reset(build());
            chart = chartBuilder->chart();
            if (!exporting)
                verdict = ChartCheck::check(chart);
            else
                verdict = ChartCheck::Verdict { true, QString(), QString(), false };
            // A chart refused in its own look too gets its own line alone.
            if (verdict.accepted)
                emit d_worker->appendLogItem(
                    LogListModel::Warning, templateRefusalLine(d_templatePlot, plot, styled));
        }
    }
    if (!verdict.accepted) {
        emit d_worker->appendLogItem(LogListModel::Error, refusalLine(plot, exporting, verdict));
        return;
    }

    if (!exporting) {
        d_worker->announceResultItem(new PlotResultItem(nullptr, itemName, chart));
        return;
    }
    bool error = false;
    QString errorMessage;
    {
        ExportPlotToFile exporter(nullptr, chart.data(), path, d_exportSettings.widthOfPlot,
            d_exportSettings.heightOfPlot, d_exportSettings.dpiOfPlot, &error, &errorMessage);
    }
    if (error)
        emit d_worker->appendLogItem(LogListModel::Error, errorMessage);
}

void PlotCommandFrame::quit() const
{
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

const QSharedPointer<QtCharts::QChart> &PlotCommandFrame::templateChart() const
{
    return d_templateChart;
}

QString PlotCommandFrame::suffixOfTypeOfPlot(const QString &typeOfPlot)
{
    const QStringList parts = typeOfPlot.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return QString();
    return QString(parts.at(1)).remove(QLatin1Char(')'));
}
