/*
 * Plots variable values against the rank of items in genome order, so neighbouring items are
 * evenly spaced however far apart they lie. doWork() logs the choices, reads subset, chromosome
 * and base pair, sorts, assigns ranks across all subsets and then groups by subset.
 * SubsetScatterPlots::makePlots() receives the groups and calls back for the charts. Ranking has
 * to come before grouping, or the subsets would not share one x axis.
 */
#include "createscatterplotswithgenomicmappingrankonxaxishomosapiensworkerclass.h"

#include "convertfunctions.h"
#include "createscatterplotswithrankonxaxisworkerclass.h"
#include "genomicmapping.h"
#include "rankingofitems.h"
#include "scatterchart_genomicmappingrankonxaxis_homosapiens.h"
#include "subsetscatterplots.h"

#include <QSet>

using Worker = CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass;

// Copies the parameters, so the pointer must be non-null and point to this class's Parameters.
Worker::CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass(
    QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
    , d_frame(this, texts())
{
}

Worker::~CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass() = default;

const PlotCommandTexts &Worker::texts()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. That works because the texts depend on no parameter.
    static const PlotCommandTexts texts {
        QStringLiteral("create scatter plots with genomic mapping rank on x-axis (Homo Sapiens)"),
        QStringLiteral("Scatter plots with genomic mapping rank on x-axis (Homo Sapiens)"),
        CreateScatterPlotsWithRankOnXAxisWorkerClass::plotModes().at(0),
        QStringLiteral("Creating plot"),
        QStringLiteral("scatter plot - genomic mapping rank on x-axis - Homo Sapiens"),
        QStringLiteral("scatterChart_GenomicMappingRankOnXAxis_HomoSapiens"),
        QStringLiteral("Creating scatter plots"),
        QStringLiteral("scatter plot - genomic mapping rank on x-axis - Homo Sapiens - "),
        QStringLiteral("scatterChart_GenomicMappingRankOnXAxis_HomoSapiens_"),
    };
    return texts;
}

void Worker::doWork()
{
    Parameters &p = d_parameters;
    // A false result ends the run before the dataset pointer is dereferenced.
    if (!d_frame.startWith(p))
        return;

    const BaseDataset &dataset = *p.baseDataset;
    const QString &titleLabel = p.annotationLabelDefiningAlternativeVariableIdentifier;
    const QString &subsetsLabel = p.annotationLabelDefiningSubsets;

    d_frame.logSelection(p);
    GenomicMapping::logMappingLabels(d_frame, p.annotationLabelDefiningChromosomeMapping,
        p.annotationLabelDefiningBasepairMapping);
    d_frame.logSubsets(subsetsLabel, p.subsetIdentifiers);
    if (!titleLabel.isEmpty())
        d_frame.logParameter(QStringLiteral("annotation label defining title: ") + titleLabel);
    d_frame.logChartType(p.chartType);
    d_frame.logPlotMode(p.plotMode);
    d_frame.logExportParametersAndOpenTemplate(p.templatePlot);

    emit startProgress(0, QStringLiteral("Obtaining genomic mappings"), 0.0, 0.0);
    // (subset, chromosome, base pair, rank). The typed reads fail on fractions, letters and
    // numbers beyond int, which leaves such an item out; without a chromosome label every item
    // reads chromosome 0 and passes.
    const QSet<QString> allowedSubsets(p.subsetIdentifiers.begin(), p.subsetIdentifiers.end());
    // Sorts by chromosome, then base pair: (2, 500), (1, 900), (1, 100) becomes (1, 100), (1,
    // 900), (2, 500). The annotations come from the switched orientation, as items lie across the
    // variables. The empty fourth label reserves the slot for the rank.
    QList<QPair<int, std::tuple<QString, int, int, int>>> ranked
        = RankingOfItems::sortedItems<1, 2>(dataset.indexToAnnotationValues<QString, int, int, int>(
            p.itemIdentifiersAndIndexes.second, subsetsLabel, allowedSubsets,
            p.annotationLabelDefiningChromosomeMapping, GenomicMapping::chromosomeNumbers(),
            p.annotationLabelDefiningBasepairMapping, QSet<int>(), QString(), QSet<int>(),
            BaseMatrix::switchOrientation(p.orientation)));
    // Writes the rank into tuple element 3 and depends on the order made just above.
    RankingOfItems::assignRanks<3>(ranked);
    // One sequence over all subsets, so every chart shows the same chromosome categories.
    QVector<int> chromosomeMappingsForAllSubsets;
    chromosomeMappingsForAllSubsets.reserve(ranked.size());
    // Follows the sorted order, so the chromosome at a given place in the vector belongs to the
    // item at that place in the ranking. qAsConst avoids a needless copy of the list.
    for (const auto &item : qAsConst(ranked))
        chromosomeMappingsForAllSubsets.append(std::get<1>(item.second));
    const auto table
        = ConvertFunctions::toHashWithFirstValueOfTupleAsKeyAndPlaceIndexInFirstSequenceOfTuple(
            ranked);
    // Comes before makePlots(), which gets the subset identifiers as part of p.
    RankingOfItems::completeSubsetIdentifiers(p.subsetIdentifiers, subsetsLabel, table);
    emit stopProgress(0);

    const QtCharts::QChart::ChartType chartType = SubsetScatterPlots::chartType(p.chartType);
    // The 3 selects the rank as the x value. The callback refers to local variables, so it must
    // not be kept after this function returns.
    const bool finished = SubsetScatterPlots::makePlots<3>(d_frame, p, table,
        ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens::markerSize,
        [&](const QString &title, const auto &series) -> BaseChart * {
            return new ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens(nullptr, title,
                chromosomeMappingsForAllSubsets, series.names, series.x, series.y, chartType);
        });
    // quit() is called here just for a true result.
    if (finished)
        d_frame.quit();
}
