#ifndef SUBSETSCATTERPLOTS_H
#define SUBSETSCATTERPLOTS_H

#include "basedataset.h"
#include "basematrix.h"
#include "drawncounts.h"
#include "plotcommandframe.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtCharts/QChart>

#include <tuple>
#include <type_traits>
#include <utility>

// The series and plots of the scatter commands over a subset table: a hash from subset text to a
// tuple whose element 0 holds the subset's item indexes and whose element XAt holds their x
// values, parallel to them. A subset identifier that is not in the table draws an empty series.
namespace SubsetScatterPlots {

template <typename Table, std::size_t XAt>
using XSequence
    = std::decay_t<decltype(std::get<XAt>(std::declval<const typename Table::mapped_type &>()))>;

template <typename Sequence> struct Series
{
    QStringList names;
    QVector<Sequence> x;
    QVector<QVector<double>> y;

    void append(const QString &name, const Sequence &xValues, const QVector<double> &yValues)
    {
        names.append(name);
        x.append(xValues);
        y.append(yValues);
    }
};

template <std::size_t XAt, typename Table>
void appendSeries(Series<XSequence<Table, XAt>> &series, const QString &name, const Table &table,
    const QString &subset, const BaseMatrix &matrix, int variableIndex,
    BaseMatrix::Orientation orientation)
{
    const auto found = table.constFind(subset);
    if (found == table.constEnd()) {
        series.append(name, XSequence<Table, XAt>(), QVector<double>());
        return;
    }
    series.append(name, std::get<XAt>(*found),
        matrix.vectorOfDouble(variableIndex, std::get<0>(*found), orientation));
}

// One variable's chart: one series per subset identifier, named by it.
template <std::size_t XAt, typename Table>
Series<XSequence<Table, XAt>> ofVariable(const Table &table, const QStringList &subsets,
    const BaseMatrix &matrix, int variableIndex, BaseMatrix::Orientation orientation)
{
    Series<XSequence<Table, XAt>> series;
    for (const QString &subset : subsets)
        appendSeries<XAt>(series, subset, table, subset, matrix, variableIndex, orientation);
    return series;
}

// The single chart: variable by variable, subset by subset, named "<variable> - <subset>", or by
// the variable alone for the empty subset.
template <std::size_t XAt, typename Table>
Series<XSequence<Table, XAt>> ofVariables(const Table &table, const QStringList &subsets,
    const BaseMatrix &matrix, const QPair<QStringList, QList<int>> &variables,
    BaseMatrix::Orientation orientation)
{
    Series<XSequence<Table, XAt>> series;
    for (int variable = 0; variable < variables.first.size(); ++variable) {
        const QString &identifier = variables.first.at(variable);
        for (const QString &subset : subsets)
            appendSeries<XAt>(series,
                subset.isEmpty() ? identifier : identifier + QStringLiteral(" - ") + subset, table,
                subset, matrix, variables.second.at(variable), orientation);
    }
    return series;
}

// What a chart of the subsets' series draws, once per variable: each subset's items as points,
// told before any of the data is read.
template <typename Table>
DrawnCounts countOf(
    const Table &table, const QStringList &subsets, int numberOfVariables, double markerSize)
{
    DrawnCounts counts;
    for (int variable = 0; variable < numberOfVariables; ++variable)
        for (const QString &subset : subsets) {
            const auto found = table.constFind(subset);
            counts.addPointSeries(
                found == table.constEnd() ? 0 : std::get<0>(*found).size(), markerSize);
        }
    return counts;
}

// 1 is Cartesian, anything else polar.
inline QtCharts::QChart::ChartType chartType(int chartType)
{
    return chartType == 1 ? QtCharts::QChart::ChartTypeCartesian : QtCharts::QChart::ChartTypePolar;
}

// The plots of a run: in the single-plot mode one chart over every variable and subset, else one
// per variable titled by it. build(title, series) returns the chart builder, whose series'
// markers are of markerSize. Returns false when the run stopped on request (the thread is then
// quit); otherwise the caller ends the run.
template <std::size_t XAt, typename Parameters, typename Table, typename Build>
bool makePlots(PlotCommandFrame &frame, const Parameters &p, const Table &table, double markerSize,
    const Build &build)
{
    const BaseDataset &dataset = *p.baseDataset;
    const BaseMatrix &matrix = *dataset.baseMatrix();
    if (frame.isSinglePlotMode(p.plotMode)) {
        frame.makeSinglePlot(
            [&]() -> BaseChart * {
                return build(frame.texts().singlePlotItemName,
                    ofVariables<XAt>(table, p.subsetIdentifiers, matrix,
                        p.variableIdentifiersAndIndexes, p.orientation));
            },
            [&] {
                return countOf(table, p.subsetIdentifiers,
                    p.variableIdentifiersAndIndexes.first.size(), markerSize);
            });
        return true;
    }
    const auto titleOf = [&](int plot) {
        return PlotCommandFrame::titleOfVariable(dataset, p.orientation,
            p.annotationLabelDefiningAlternativeVariableIdentifier,
            p.variableIdentifiersAndIndexes.first.at(plot));
    };
    return frame.makePerPlot(
        p.variableIdentifiersAndIndexes.first.size(),
        [&](int plot) -> BaseChart * {
            return build(titleOf(plot),
                ofVariable<XAt>(table, p.subsetIdentifiers, matrix,
                    p.variableIdentifiersAndIndexes.second.at(plot), p.orientation));
        },
        titleOf, [&](int) { return countOf(table, p.subsetIdentifiers, 1, markerSize); });
}

} // namespace SubsetScatterPlots

#endif // SUBSETSCATTERPLOTS_H
