#ifndef RANKINGOFITEMS_H
#define RANKINGOFITEMS_H

#include "convertfunctions.h"
#include "vectoroperations.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

#include <algorithm>
#include <tuple>

// The ranking of the rank-axis scatter commands: items keyed by index with a tuple whose element
// ValueAt is the rank value and element RankAt receives the rank.
namespace RankingOfItems {

// The items in ascending rank value, NaN last, each given its position + 1 as rank: ranks run
// 1 .. N without gaps or shared ranks. The sort is stable, so equal values keep index order and
// a run is repeatable.
template <std::size_t ValueAt, std::size_t RankAt, typename... T>
QList<QPair<int, std::tuple<T...>>> rankedItems(const QMap<int, std::tuple<T...>> &items)
{
    QList<QPair<int, std::tuple<T...>>> list
        = ConvertFunctions::toListOfPairedIndexWithTupleOfValues(items);
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
        return VectorOperations::lessNaNLast(
            std::get<ValueAt>(a.second), std::get<ValueAt>(b.second));
    });
    for (int i = 0; i < list.size(); ++i)
        std::get<RankAt>(list[i].second) = i + 1;
    return list;
}

// Subset text -> (item indexes, rank values, ranks), each in ascending rank order.
using SubsetTable = QHash<QString, std::tuple<QList<int>, QVector<double>, QVector<int>>>;

// The subset text, rank value and rank slot of each kept item, ranked and grouped by subset.
inline SubsetTable subsetTable(const QMap<int, std::tuple<QString, double, int>> &items)
{
    return ConvertFunctions::toHashWithFirstValueOfTupleAsKeyAndPlaceIndexInFirstSequenceOfTuple(
        rankedItems<1, 2>(items));
}

} // namespace RankingOfItems

#endif // RANKINGOFITEMS_H
