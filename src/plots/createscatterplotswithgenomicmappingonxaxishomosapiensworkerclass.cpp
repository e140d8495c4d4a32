/*
 * Plots variable values against the position of items along the whole genome. doWork() logs the
 * choices, reads subset, chromosome and base pair for the chosen items, drops items without a
 * usable position, sorts the rest and turns chromosome plus base pair into one running coordinate.
 * The items are then grouped by subset and passed to SubsetScatterPlots::makePlots(), which calls
 * back for the charts. The start table must stay in step with the chromosome numbers that
 * GenomicMapping lets through, since they index it directly.
 */
#include "createscatterplotswithgenomicmappingonxaxishomosapiensworkerclass.h"

#include "convertfunctions.h"
#include "createscatterplotswithrankonxaxisworkerclass.h"
#include "genomicmapping.h"
#include "logtext.h"
#include "rankingofitems.h"
#include "scatterchart_genomicmappingonxaxis_homosapiens.h"
#include "subsetscatterplots.h"

#include <QSet>

#include <cmath>

using Worker = CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass;

const quint32 Worker::d_numberOfBasepairsPerAutosomalChromosome[24]
    = { 249250621, 243199373, 198022430, 191154276, 180915260, 171115067, 159138663, 146364022,
          141213431, 135534747, 135006516, 133851895, 115169878, 107349540, 102531392, 90354753,
          81195210, 78077248, 59128983, 63025520, 48129895, 51304566, 155270560, 59373566 };

// Each element is the one before plus the matching length above: 249250621 + 243199373 = 492449994
// is where chromosome 3 starts. From chromosome 14 on, at 2199936179, the starts no longer fit a
// signed 32-bit int. A changed length means recomputing the elements after it.
const quint32 Worker::d_numberOfBasepairsPerAutosomalChromosome_cumulative[25] = { 0, 249250621,
    492449994, 690472424, 881626700, 1062541960, 1233657027, 1392795690, 1539159712, 1680373143,
    1815907890, 1950914406, 2084766301, 2199936179, 2307285719, 2409817111, 2500171864, 2581367074,
    2659444322, 2718573305, 2781598825, 2829728720, 2881033286, 3036303846, 3095677412u };

// The parameters are copied, so the worker keeps its own set. The pointer must be non-null and
// point to this class's Parameters. d_parameters has to stay declared before d_frame in the class,
// because members are initialized in that order and the frame's texts read the prefix from it.
Worker::CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass(
    QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
    , d_frame(this, texts(d_parameters.prefixStringToUseInPlotName))
{
}

Worker::~CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass() = default;

PlotCommandTexts Worker::texts(const QString &prefixStringToUseInPlotName)
{
    // The name part heads both the item name and the file name, which the frame makes safe.
    const QString namePart = prefixStringToUseInPlotName.isEmpty()
        ? QStringLiteral("scatter plot - genomic mapping on x-axis - Homo Sapiens - ")
        : prefixStringToUseInPlotName;
    // Returned by value, as the last two texts depend on the prefix. The third one is the first
    // plot mode, the same string the dialog compares with when it enables the y axis block.
    return {
        QStringLiteral("create scatter plots with genomic mapping on x-axis (Homo Sapiens)"),
        QStringLiteral("Scatter plots with genomic mapping on x-axis (Homo Sapiens)"),
        CreateScatterPlotsWithRankOnXAxisWorkerClass::plotModes().at(0),
        QStringLiteral("Creating plot"),
        QStringLiteral("scatter plot - genomic mapping on x-axis - Homo Sapiens"),
        QStringLiteral("scatterChart_GenomicMappingOnXAxis_HomoSapiens"),
        QStringLiteral("Creating scatter plots"),
        namePart,
        namePart,
    };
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
    const bool singlePlot = d_frame.isSinglePlotMode(p.plotMode);

    d_frame.logSelection(p);
    GenomicMapping::logMappingLabels(d_frame, p.annotationLabelDefiningChromosomeMapping,
        p.annotationLabelDefiningBasepairMapping);
    d_frame.logSubsets(subsetsLabel, p.subsetIdentifiers);
    // The same condition under which the dialog enables the choice. The parameter is stored even
    // when the block is disabled, so logging it without a subsets label or single plot would
    // report a setting the user could not change.
    if (!subsetsLabel.isEmpty() || singlePlot)
        d_frame.logParameter(QStringLiteral("seperate Y-axis for each subset/variable: ")
            + (p.seperateYAxisForEachSubset ? QStringLiteral("enabled")
                                            : QStringLiteral("disabled")));
    if (!titleLabel.isEmpty())
        d_frame.logParameter(
            QStringLiteral("annotation label defining title: ") + LogText::quoted(titleLabel));
    if (!p.prefixStringToUseInPlotName.isEmpty())
        d_frame.logParameter(QStringLiteral("prefix string to use in plot name: \"%1\"")
                                 .arg(p.prefixStringToUseInPlotName));
    d_frame.logChartType(p.chartType);
    d_frame.logPlotMode(p.plotMode);
    d_frame.logExportParametersAndOpenTemplate(p.templatePlot);

    emit startProgress(0, QStringLiteral("Obtaining genomic mappings"), 0.0, 0.0);
    // (subset, chromosome, base pair, genomic position).
    const QSet<QString> allowedSubsets(p.subsetIdentifiers.begin(), p.subsetIdentifiers.end());
    // Annotations are read from the switched orientation because items lie across the variables:
    // with variables in rows, items are columns. The fourth label and its set are empty, as that
    // slot just reserves room for the genomic position computed below.
    QMap<int, std::tuple<QString, int, double, double>> mapped
        = dataset.indexToAnnotationValues<QString, int, double, double>(
            p.itemIdentifiersAndIndexes.second, subsetsLabel, allowedSubsets,
            p.annotationLabelDefiningChromosomeMapping, GenomicMapping::chromosomeNumbers(),
            p.annotationLabelDefiningBasepairMapping, QSet<double>(), QString(), QSet<double>(),
            BaseMatrix::switchOrientation(p.orientation));
    // Without a chromosome label every item reads chromosome 0, which has no start in the table;
    // a base pair "nan" or "inf" converts, but has no place on the axis.
    for (auto it = mapped.begin(); it != mapped.end();) {
        // erase() returns the iterator after the removed entry, so the loop steps forward itself
        // only when an entry is kept. The chromosome test also guards the table lookup below,
        // where chromosome 0 would read element -1.
        if (GenomicMapping::isChromosomeNumber(std::get<1>(it.value()))
            && std::isfinite(std::get<2>(it.value())))
            ++it;
        else
            it = mapped.erase(it);
    }
    // Must return here, since first() and last() below are undefined on an empty vector. The error
    // is logged, and progress and frame are closed just as at the end of a normal run.
    if (mapped.isEmpty()) {
        emit appendLogItem(
            LogListModel::Error, QStringLiteral("no selected item has a usable genomic mapping"));
        emit stopProgress(0);
        d_frame.quit();
        return;
    }

    // Orders by tuple element 1, the chromosome, and then element 2, the base pair. The two
    // vectors below take over this order.
    QList<QPair<int, std::tuple<QString, int, double, double>>> sorted
        = RankingOfItems::sortedItems<1, 2>(mapped);
    QVector<int> chromosomeMappingsForAllSubsets;
    QVector<double> rankedCumulativeBasepairMappingForAllItems;
    chromosomeMappingsForAllSubsets.reserve(sorted.size());
    rankedCumulativeBasepairMappingForAllItems.reserve(sorted.size());
    for (auto &item : sorted) {
        const int chromosome = std::get<1>(item.second);
        // Widened as unsigned: the later chromosomes start beyond the int range.
        const double start
            = double(d_numberOfBasepairsPerAutosomalChromosome_cumulative[chromosome - 1]);
        // Base pair 1000 on chromosome 3 becomes 1000 + 492449994 = 492450994. Doubles represent
        // whole numbers of this size exactly.
        std::get<3>(item.second) = std::get<2>(item.second) + start;
        chromosomeMappingsForAllSubsets.append(chromosome);
        rankedCumulativeBasepairMappingForAllItems.append(std::get<3>(item.second));
    }
    // Taking the ends of the sorted list as the range relies on base pairs lying within the length
    // of their chromosome; then genome order and coordinate order agree.
    const double minimumBasepair = rankedCumulativeBasepairMappingForAllItems.first();
    const double maximumBasepair = rankedCumulativeBasepairMappingForAllItems.last();
    // Groups the items by subset, the first tuple element. It has to follow the loop above, which
    // writes the positions the groups carry.
    const auto table
        = ConvertFunctions::toHashWithFirstValueOfTupleAsKeyAndPlaceIndexInFirstSequenceOfTuple(
            sorted);
    RankingOfItems::completeSubsetIdentifiers(p.subsetIdentifiers, subsetsLabel, table);
    emit stopProgress(0);

    const QtCharts::QChart::ChartType chartType = SubsetScatterPlots::chartType(p.chartType);
    // The 3 selects the genomic position as the x value. The callback builds one chart: the
    // chromosomes, positions and range describe the items of all subsets, while series holds that
    // chart's own names and values. It captures locals by reference, so it must not be kept beyond
    // this function.
    const bool finished = SubsetScatterPlots::makePlots<3>(d_frame, p, table,
        ScatterChart_GenomicMappingOnXAxis_HomoSapiens::markerSize,
        [&](const QString &title, const auto &series) -> BaseChart * {
            return new ScatterChart_GenomicMappingOnXAxis_HomoSapiens(nullptr, title,
                chromosomeMappingsForAllSubsets, rankedCumulativeBasepairMappingForAllItems,
                minimumBasepair, maximumBasepair, series.names, series.x, series.y, chartType,
                p.seperateYAxisForEachSubset);
        });
    // On false the function ends without calling quit() itself.
    if (finished)
        d_frame.quit();
}
