/*
 * Draws box and whiskers charts for the selected variables, with the selected items split into
 * subsets. The constructor copies the parameters; doWork logs them through the frame, collects the
 * item subsets into a table, and then hands the frame callbacks that build a chart and count what
 * it draws. The plot mode decides whether one chart holds all variables or each variable gets its
 * own. The callbacks capture locals of doWork by reference, so they are valid only while it runs.
 */
#include "createboxandwhiskersplotworkerclass.h"

#include "annotations.h"
#include "boxandwhiskerschart.h"
#include "createhistogramplotsworkerclass.h"
#include "plotsubsettable.h"

// The untyped pointer must point to this class's Parameters, as the cast is not checked. The
// struct is copied, so later changes to the caller's object do not reach the worker, but the
// dataset itself is shared.
CreateBoxAndWhiskersPlotWorkerClass::CreateBoxAndWhiskersPlotWorkerClass(
    QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
    , d_frame(this, texts())
{
}

CreateBoxAndWhiskersPlotWorkerClass::~CreateBoxAndWhiskersPlotWorkerClass() = default;

const PlotCommandTexts &CreateBoxAndWhiskersPlotWorkerClass::texts()
{
    // Built once, on the first call, and filled by position, so the order of the strings matters.
    // The third is taken from the histogram worker, which keeps the text of the single-plot mode
    // the same for both commands.
    static const PlotCommandTexts texts {
        QStringLiteral("create box and whiskers plots"),
        QStringLiteral("Box and whiskers plots"),
        CreateHistogramPlotsWorkerClass::plotModes().at(0),
        QStringLiteral("Creating box and whiskers plot"),
        QStringLiteral("box and whiskers plot"),
        QStringLiteral("boxAndWhiskesPlot"),
        QStringLiteral("Creating box and whisker plots"),
        QStringLiteral("box and whiskers plot - "),
        QStringLiteral("boxAndWhiskersPlot_"),
    };
    return texts;
}

void CreateBoxAndWhiskersPlotWorkerClass::doWork()
{
    Parameters &p = d_parameters;
    if (!d_frame.startWith(p))
        return;

    const BaseDataset &dataset = *p.baseDataset;
    d_frame.logSelection(p);
    d_frame.logSubsets(p.annotationLabelDefiningSubsets, p.subsetIdentifiers);
    const QString &alternativeLabel = p.annotationLabelDefiningAlternativeVariableIdentifier;
    if (!alternativeLabel.isEmpty())
        d_frame.logParameter(
            QStringLiteral("annotation label defining alternative variable label: ")
            + alternativeLabel);
    d_frame.logPlotMode(p.plotMode);
    d_frame.logExportParametersAndOpenTemplate(p.templatePlot);

    emit startProgress(0, QStringLiteral("Collecting data"), 0.0, 0.0);
    // The items lie along the orientation opposite to that of the variables, hence the switch.
    const PlotSubsetTable table = PlotSubsetTable::collect(dataset,
        p.itemIdentifiersAndIndexes.second, p.annotationLabelDefiningSubsets, p.subsetIdentifiers,
        BaseMatrix::switchOrientation(p.orientation));
    emit stopProgress(0);

    const BaseMatrix &matrix = *dataset.baseMatrix();
    const QStringList &variableIdentifiers = p.variableIdentifiersAndIndexes.first;
    const QList<int> &variableIndexes = p.variableIdentifiersAndIndexes.second;
    // The argument is a position in the selection, which variableIndexes turns into an index of
    // the matrix.
    const auto valueVectors = [&](int variable) {
        return table.valueVectors(
            matrix, variableIndexes.at(variable), p.subsetIdentifiers, p.orientation);
    };
    const auto nameOf = [&](int variable) {
        return PlotCommandFrame::titleOfVariable(
            dataset, p.orientation, alternativeLabel, variableIdentifiers.at(variable));
    };

    // A box per variable and subset, and the points beyond the fences in two series.
    const auto countOf = [&](int fromVariable, int toVariable) {
        DrawnCounts counts;
        qint64 points = 0;
        for (int variable = fromVariable; variable < toVariable; ++variable) {
            const QVector<QVector<double>> vectors = valueVectors(variable);
            // For a subset without an entry, value() gives an empty vector instead of reading out
            // of range.
            for (int subset = 0; subset < p.subsetIdentifiers.size(); ++subset)
                points += BoxAndWhiskersChart::pointsBeyondFences(vectors.value(subset));
            counts.addBoxes(p.subsetIdentifiers.size());
        }
        // The points of the whole range are summed into the first series. Two variables with three
        // subsets give two calls of addBoxes(3) but one point total.
        counts.addPointSeries(points, BoxAndWhiskersChart::markerSize);
        counts.addPointSeries(0, BoxAndWhiskersChart::markerSize);
        return counts;
    };

    if (d_frame.isSinglePlotMode(p.plotMode)) {
        d_frame.makeSinglePlot(
            [&]() -> BaseChart * {
                QStringList names;
                QVector<QVector<QVector<double>>> data;
                for (int variable = 0; variable < variableIdentifiers.size(); ++variable) {
                    names.append(nameOf(variable));
                    data.append(valueVectors(variable));
                }
                // The data is nested by variable, subset and value, and names runs parallel to the
                // outermost level.
                return new BoxAndWhiskersChart(
                    nullptr, QString(), names, p.subsetIdentifiers, data);
            },
            [&] { return countOf(0, variableIdentifiers.size()); });
    } else {
        if (!d_frame.makePerPlot(
                variableIdentifiers.size(),
                [&](int variable) -> BaseChart * {
                    const QString name = nameOf(variable);
                    // The extra braces make a list of one variable, the same nesting as in the
                    // single plot.
                    return new BoxAndWhiskersChart(nullptr, name, QStringList { name },
                        p.subsetIdentifiers, { valueVectors(variable) });
                },
                nameOf, [&](int variable) { return countOf(variable, variable + 1); }))
            return;
    }
    d_frame.quit();
}
