#include "createscatterplotswithrankonxaxisworkerclass.h"

#include "annotations.h"
#include "convertfunctions.h"
#include "rankingofitems.h"
#include "scatterchart_rankonxaxis.h"

#include <QSet>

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
    static const QStringList modes { QStringLiteral("All variables in single plot"),
        QStringLiteral("Each variable in seperate plot") };
    return modes;
}

const QStringList &CreateScatterPlotsWithRankOnXAxisWorkerClass::chartTypes()
{
    static const QStringList types { QStringLiteral("Cartesian"), QStringLiteral("Polar") };
    return types;
}

void CreateScatterPlotsWithRankOnXAxisWorkerClass::doWork()
{
    Parameters &p = d_parameters;
    if (!d_frame.start(
            { p.exportDirectory, p.typeOfPlot, p.dpiOfPlot, p.heightOfPlot, p.widthOfPlot }))
        return;

    const BaseDataset &dataset = *p.baseDataset;
    const QStringList &variableIdentifiers = p.variableIdentifiersAndIndexes.first;
    const QList<int> &variableIndexes = p.variableIdentifiersAndIndexes.second;
    const QList<int> &itemIndexes = p.itemIdentifiersAndIndexes.second;
    const QString &titleLabel = p.annotationLabelDefiningAlternativeVariableIdentifier;
    const QString &subsetsLabel = p.annotationLabelDefiningSubsets;

    d_frame.logDatasetAndOrientation(dataset, p.orientation);
    d_frame.logParameter(
        QStringLiteral("number of variables selected: ") + QString::number(variableIndexes.size()));
    d_frame.logParameter(QStringLiteral("number of items selected: ")
        + QString::number(p.itemIdentifiersAndIndexes.first.size()));
    d_frame.logParameter(QStringLiteral("annotation label defining rank: \"%1\"")
                             .arg(p.annotationLabelDefiningRank));
    if (!subsetsLabel.isEmpty()) {
        d_frame.logParameter(
            QStringLiteral("annotation label defining subsets: \"%1\"").arg(subsetsLabel));
        d_frame.logParameter(QStringLiteral("subset identifiers: ")
            + ConvertFunctions::toString(p.subsetIdentifiers));
    }
    if (!titleLabel.isEmpty())
        d_frame.logParameter(QStringLiteral("annotation label defining title: ") + titleLabel);
    d_frame.logParameter(p.chartType == 1 ? QStringLiteral("chart type: cartesian")
                                          : QStringLiteral("chart type: polar"));
    d_frame.logPlotMode(p.plotMode);
    d_frame.logExportParametersAndOpenTemplate(p.templatePlot);

    emit startProgress(0, QStringLiteral("Obtaining ranking"), 0.0, 0.0);
    const BaseMatrix::Orientation itemOrientation = BaseMatrix::switchOrientation(p.orientation);
    const QSet<QString> allowedSubsets(p.subsetIdentifiers.begin(), p.subsetIdentifiers.end());
    const RankingOfItems::SubsetTable table
        = RankingOfItems::subsetTable(dataset.indexToAnnotationValues<QString, double, int>(
            itemIndexes, subsetsLabel, allowedSubsets, p.annotationLabelDefiningRank,
            QSet<double>(), QString(), QSet<int>(), itemOrientation));
    // Without a subsets label every kept item is in the subset of the empty text.
    if (subsetsLabel.isEmpty())
        p.subsetIdentifiers.append(QString());
    else
        for (int i = p.subsetIdentifiers.size() - 1; i >= 0; --i)
            if (!table.contains(p.subsetIdentifiers.at(i)))
                p.subsetIdentifiers.removeAt(i);
    emit stopProgress(0);

    const BaseMatrix &matrix = *dataset.baseMatrix();
    const QtCharts::QChart::ChartType chartType = p.chartType == 1
        ? QtCharts::QChart::ChartTypeCartesian
        : QtCharts::QChart::ChartTypePolar;
    // The ranks and values of one subset for one variable; empty for a subset without items.
    const auto addSeries = [&](int variable, const QString &subset, QVector<QVector<int>> &ranks,
                               QVector<QVector<double>> &values) {
        const auto found = table.constFind(subset);
        if (found == table.constEnd()) {
            ranks.append(QVector<int>());
            values.append(QVector<double>());
            return;
        }
        ranks.append(std::get<2>(*found));
        values.append(matrix.vectorOfDouble(
            variableIndexes.at(variable), std::get<0>(*found), p.orientation));
    };

    if (d_frame.isSinglePlotMode(p.plotMode)) {
        d_frame.makeSinglePlot([&]() -> BaseChart * {
            QStringList names;
            QVector<QVector<int>> ranks;
            QVector<QVector<double>> values;
            for (int variable = 0; variable < variableIdentifiers.size(); ++variable)
                for (const QString &subset : qAsConst(p.subsetIdentifiers)) {
                    names.append(subset.isEmpty()
                            ? variableIdentifiers.at(variable)
                            : variableIdentifiers.at(variable) + QStringLiteral(" - ") + subset);
                    addSeries(variable, subset, ranks, values);
                }
            return new ScatterChart_RankOnXAxis(
                nullptr, texts().singlePlotItemName, names, ranks, values, chartType);
        });
    } else {
        const auto titleOf = [&](int plot) {
            const QString &identifier = variableIdentifiers.at(plot);
            return titleLabel.isEmpty()
                ? identifier
                : dataset.annotations(p.orientation).value(identifier, titleLabel).toString();
        };
        const bool finished = d_frame.makePerPlot(
            variableIdentifiers.size(),
            [&](int plot) -> BaseChart * {
                QVector<QVector<int>> ranks;
                QVector<QVector<double>> values;
                for (const QString &subset : qAsConst(p.subsetIdentifiers))
                    addSeries(plot, subset, ranks, values);
                return new ScatterChart_RankOnXAxis(
                    nullptr, titleOf(plot), p.subsetIdentifiers, ranks, values, chartType);
            },
            titleOf);
        if (!finished)
            return;
    }
    d_frame.quit();
}
