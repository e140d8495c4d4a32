/*
 * Runs the rank scatter-plot command in a worker: it logs the choices, reads subset and rank
 * annotations of the chosen items into a table, and has one chart or one per variable made from
 * it. The frame does the start check, logging, template, showing and exporting, while this class
 * supplies the texts and the function that builds a chart. The static lists of plot modes and
 * chart types also fill the combo boxes of the genomic dialog.
 */
#include "createscatterplotswithrankonxaxisworkerclass.h"

#include "logtext.h"
#include "rankingofitems.h"
#include "scatterchart_rankonxaxis.h"
#include "subsetscatterplots.h"

#include <QSet>

// The cast is unchecked, so parameters must point to a Parameters record. The record is copied,
// and the worker does not refer to the caller's afterwards.
CreateScatterPlotsWithRankOnXAxisWorkerClass::CreateScatterPlotsWithRankOnXAxisWorkerClass(
    QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
    , d_frame(this, texts())
{
}

CreateScatterPlotsWithRankOnXAxisWorkerClass::~CreateScatterPlotsWithRankOnXAxisWorkerClass()
    = default;

const PlotCommandTexts &CreateScatterPlotsWithRankOnXAxisWorkerClass::texts()
{
    // The third text is the mode the frame compares with to recognise a single plot, so it is
    // taken from plotModes() and not typed again.
    static const PlotCommandTexts texts {
        QStringLiteral("create scatter plots with rank on x-axis (Homo Sapiens)"),
        QStringLiteral("Scatter plots with rank on x-axis (Homo Sapiens)"),
        plotModes().at(0),
        QStringLiteral("Creating plot"),
        QStringLiteral("scatter plot - rank on x-axis"),
        QStringLiteral("scatterChart_RankOnXAxis"),
        QStringLiteral("Creating plots"),
        QStringLiteral("scatter plot - rank on x-axis - "),
        QStringLiteral("scatterChart_RankOnXAxis_"),
    };
    return texts;
}

const QStringList &CreateScatterPlotsWithRankOnXAxisWorkerClass::plotModes()
{
    // The order matters: texts() takes entry 0 as the single-plot mode.
    static const QStringList modes { QStringLiteral("All variables in single plot"),
        QStringLiteral("Each variable in seperate plot") };
    return modes;
}

const QStringList &CreateScatterPlotsWithRankOnXAxisWorkerClass::chartTypes()
{
    // GenomicScatterPlotsDialog compares the chosen text with "Cartesian", so renaming it here
    // alone would turn that choice into polar.
    static const QStringList types { QStringLiteral("Cartesian"), QStringLiteral("Polar") };
    return types;
}

void CreateScatterPlotsWithRankOnXAxisWorkerClass::doWork()
{
    Parameters &p = d_parameters;
    if (!d_frame.startWith(p))
        return;

    const BaseDataset &dataset = *p.baseDataset;
    const QList<int> &itemIndexes = p.itemIdentifiersAndIndexes.second;
    const QString &titleLabel = p.annotationLabelDefiningAlternativeVariableIdentifier;
    const QString &subsetsLabel = p.annotationLabelDefiningSubsets;

    d_frame.logSelection(p);
    d_frame.logParameter(QStringLiteral("annotation label defining rank: ")
        + LogText::quoted(p.annotationLabelDefiningRank));
    d_frame.logSubsets(subsetsLabel, p.subsetIdentifiers);
    if (!titleLabel.isEmpty())
        d_frame.logParameter(QStringLiteral("annotation label defining title: ") + titleLabel);
    d_frame.logChartType(p.chartType);
    d_frame.logPlotMode(p.plotMode);
    d_frame.logExportParametersAndOpenTemplate(p.templatePlot);

    emit startProgress(0, QStringLiteral("Obtaining ranking"), 0.0, 0.0);
    // Rank and subset labels annotate the items, which lie across the variables: with variables in
    // rows, the annotations are read from the columns.
    const BaseMatrix::Orientation itemOrientation = BaseMatrix::switchOrientation(p.orientation);
    const QSet<QString> allowedSubsets(p.subsetIdentifiers.begin(), p.subsetIdentifiers.end());
    const RankingOfItems::SubsetTable table
        = RankingOfItems::subsetTable(dataset.indexToAnnotationValues<QString, double, int>(
            itemIndexes, subsetsLabel, allowedSubsets, p.annotationLabelDefiningRank,
            QSet<double>(), QString(), QSet<int>(), itemOrientation));
    // This changes the worker's own record through p, and has to come before makePlots, which is
    // given the same record.
    RankingOfItems::completeSubsetIdentifiers(p.subsetIdentifiers, subsetsLabel, table);
    emit stopProgress(0);

    const QtCharts::QChart::ChartType chartType = SubsetScatterPlots::chartType(p.chartType);
    const bool finished = SubsetScatterPlots::makePlots<2>(d_frame, p, table,
        ScatterChart_RankOnXAxis::markerSize,
        [&](const QString &title, const auto &series) -> BaseChart * {
            return new ScatterChart_RankOnXAxis(
                nullptr, title, series.names, series.x, series.y, chartType);
        });
    // The frame's makePerPlot quits the thread itself when interrupted, so the thread is quit here
    // only after a full run.
    if (finished)
        d_frame.quit();
}
