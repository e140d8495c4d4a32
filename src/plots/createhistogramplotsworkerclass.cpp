/*
 * Draws histograms of the selected variables, with a series for each item subset. doWork logs the
 * parameters, collects the subsets, settles the number of bins, and then passes the frame
 * callbacks that build the charts and count their bars. The callbacks read the number of bins from
 * the worker's own parameters, so it has to be final before the first chart is made. The list of
 * plot modes kept here also supplies the single-plot text of the box and whiskers command.
 */
#include "createhistogramplotsworkerclass.h"

#include "annotations.h"
#include "histogramchart.h"
#include "mathdescriptives.h"
#include "plotsubsettable.h"

#include <cmath>

// The pointer must refer to this class's Parameters. Working on a copy lets doWork replace the
// number of bins without changing the caller's object.
CreateHistogramPlotsWorkerClass::CreateHistogramPlotsWorkerClass(QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
    , d_frame(this, texts())
{
}

CreateHistogramPlotsWorkerClass::~CreateHistogramPlotsWorkerClass() = default;

const PlotCommandTexts &CreateHistogramPlotsWorkerClass::texts()
{
    static const PlotCommandTexts texts {
        QStringLiteral("create histogram plots"),
        QStringLiteral("Histogram plots"),
        plotModes().at(0),
        QStringLiteral("Creating plot"),
        QStringLiteral("histogram plot"),
        QStringLiteral("histogramPlot"),
        QStringLiteral("Creating histogram plots"),
        QStringLiteral("histogram plot - "),
        QStringLiteral("histogramPlot_"),
    };
    return texts;
}

const QStringList &CreateHistogramPlotsWorkerClass::plotModes()
{
    // The order matters: texts() here and in the box and whiskers worker take the entry at index 0
    // as the single-plot mode.
    static const QStringList modes { QStringLiteral("All variables in single plot"),
        QStringLiteral("Each variable in seperate plot") };
    return modes;
}

int CreateHistogramPlotsWorkerClass::automaticNumberOfBins(int numberOfItems)
{
    // Without items there is nothing to divide, and the result is 0 rather than a minimum of one
    // bin.
    if (numberOfItems <= 0)
        return 0;
    // For 10 items the root is about 3.16, so bins starts at 4; 3 * 3 is below 10 and 4 * 4 is
    // not, so neither loop changes it. For 9 items the result is 3.
    int bins = int(std::ceil(std::sqrt(double(numberOfItems))));
    // Guards against the rounding of the square root of a perfect square.
    while (bins > 1 && (bins - 1) * (bins - 1) >= numberOfItems)
        --bins;
    // The opposite correction, for a start value that came out too small.
    while (bins * bins < numberOfItems)
        ++bins;
    return bins;
}

void CreateHistogramPlotsWorkerClass::doWork()
{
    Parameters &p = d_parameters;
    if (!d_frame.startWith(p))
        return;

    const BaseDataset &dataset = *p.baseDataset;
    d_frame.logSelection(p);
    d_frame.logSubsets(p.annotationLabelDefiningSubsets, p.subsetIdentifiers);
    d_frame.logParameter(QStringLiteral("scale to frequencies: ")
        + (p.scaleToFrequencies ? QStringLiteral("true") : QStringLiteral("false")));
    d_frame.logParameter(p.numberOfBins >= 1
            ? QStringLiteral("number of bins: ") + QString::number(p.numberOfBins)
            : QStringLiteral("number of bins: auto") + QString::number(p.numberOfBins));
    const QString &alternativeLabel = p.annotationLabelDefiningAlternativeVariableIdentifier;
    if (!alternativeLabel.isEmpty())
        d_frame.logParameter(
            QStringLiteral("annotation label defining alternative variable label: ")
            + alternativeLabel);
    d_frame.logPlotMode(p.plotMode);
    d_frame.logExportParametersAndOpenTemplate(p.templatePlot);

    emit startProgress(0, QStringLiteral("Collecting data"), 0.0, 0.0);
    const PlotSubsetTable table = PlotSubsetTable::collect(dataset,
        p.itemIdentifiersAndIndexes.second, p.annotationLabelDefiningSubsets, p.subsetIdentifiers,
        BaseMatrix::switchOrientation(p.orientation));
    // This has to wait for the table, whose item count it uses, and has to precede the charts and
    // counts below. With 100 items in the table, a setting of -1 becomes 10 bins.
    if (p.numberOfBins < 1)
        p.numberOfBins = automaticNumberOfBins(table.numberOfItems());
    emit stopProgress(0);

    const BaseMatrix &matrix = *dataset.baseMatrix();
    const QStringList &variableIdentifiers = p.variableIdentifiersAndIndexes.first;
    const QList<int> &variableIndexes = p.variableIdentifiersAndIndexes.second;
    const auto valueVectors = [&](int variable) {
        return table.valueVectors(
            matrix, variableIndexes.at(variable), p.subsetIdentifiers, p.orientation);
    };
    // The bounds span all vectors of the chart, so its series share one range. In the single plot
    // that range covers all variables, while separate plots each get the range of their own
    // variable.
    const auto histogram = [&](const QString &title, const QStringList &names,
                               const QVector<QVector<double>> &vectors) -> BaseChart * {
        const QPair<double, double> bounds = MathDescriptives::minimumAndMaximum(vectors);
        return new HistogramChart(nullptr, title, names, vectors, p.numberOfBins, bounds.first,
            bounds.second, p.scaleToFrequencies);
    };

    // A bar set of a bar per bin for every series the chart draws.
    const auto countOf = [&](qint64 barSets) {
        DrawnCounts counts;
        for (qint64 set = 0; set < barSets; ++set)
            counts.addBarSet(p.numberOfBins);
        return counts;
    };

    if (d_frame.isSinglePlotMode(p.plotMode)) {
        d_frame.makeSinglePlot(
            [&]() -> BaseChart * {
                // Names and vectors are matched by position: both run through the variables and,
                // within each, through the subsets. Variable "x" with subsets "A" and "B" gives "x
                // - A" and "x - B"; an empty subset identifier leaves plain "x".
                QStringList names;
                QVector<QVector<double>> vectors;
                for (int variable = 0; variable < variableIdentifiers.size(); ++variable) {
                    const QString &identifier = variableIdentifiers.at(variable);
                    for (const QString &subset : p.subsetIdentifiers)
                        names.append(subset.isEmpty()
                                ? identifier
                                : identifier + QStringLiteral(" - ") + subset);
                    vectors += valueVectors(variable);
                }
                return histogram(QString(), names, vectors);
            },
            [&] {
                // Three variables with two subsets make six bar sets, which at 25 bins is 150
                // bars. The cast makes the multiplication run in 64 bits.
                return countOf(qint64(variableIdentifiers.size()) * p.subsetIdentifiers.size());
            });
    } else {
        const auto titleOf = [&](int variable) {
            return PlotCommandFrame::titleOfVariable(
                dataset, p.orientation, alternativeLabel, variableIdentifiers.at(variable));
        };
        // When makePerPlot returns false, doWork ends here without calling quit.
        if (!d_frame.makePerPlot(
                variableIdentifiers.size(),
                [&](int variable) {
                    return histogram(
                        titleOf(variable), p.subsetIdentifiers, valueVectors(variable));
                },
                titleOf, [&](int) { return countOf(p.subsetIdentifiers.size()); }))
            return;
    }
    d_frame.quit();
}
