#ifndef RANKINGOFITEMS_H
#define RANKINGOFITEMS_H

#include "convertfunctions.h"
#include "vectoroperations.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <tuple>

// The ranking of the rank-axis and genomic scatter commands: items keyed by index with a tuple
// whose elements KeysAt order them and whose element RankAt receives the rank.
namespace RankingOfItems {

namespace detail {

template <std::size_t Key, std::size_t... Keys, typename Tuple>
bool lessByKeys(const Tuple &a, const Tuple &b)
{
    const auto &x = std::get<Key>(a);
    const auto &y = std::get<Key>(b);
    if (VectorOperations::lessNaNLast(x, y))
        return true;
    if constexpr (sizeof...(Keys) == 0)
        return false;
    else
        return !VectorOperations::lessNaNLast(y, x) && lessByKeys<Keys...>(a, b);
}

} // namespace detail

// The items in ascending order of element KeysAt, then of the next key among equals, NaN last.
// The sort is stable, so equal keys keep index order and a run is repeatable.
template <std::size_t... KeysAt, typename... T>
QList<QPair<int, std::tuple<T...>>> sortedItems(const QMap<int, std::tuple<T...>> &items)
{
    QList<QPair<int, std::tuple<T...>>> list
        = ConvertFunctions::toListOfPairedIndexWithTupleOfValues(items);
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
        return detail::lessByKeys<KeysAt...>(a.second, b.second);
    });
    return list;
}

// Each item its position + 1 as rank: ranks run 1 .. N without gaps or shared ranks.
template <std::size_t RankAt, typename... T>
void assignRanks(QList<QPair<int, std::tuple<T...>>> &list)
{
    for (int i = 0; i < list.size(); ++i)
        std::get<RankAt>(list[i].second) = i + 1;
}

// The items in ascending rank value, NaN last, ranked 1 .. N.
template <std::size_t ValueAt, std::size_t RankAt, typename... T>
QList<QPair<int, std::tuple<T...>>> rankedItems(const QMap<int, std::tuple<T...>> &items)
{
    QList<QPair<int, std::tuple<T...>>> list = sortedItems<ValueAt>(items);
    assignRanks<RankAt>(list);
    return list;
}

// Completes the chosen subset identifiers against the table of the kept items: without a subsets
// label they become the single empty identifier, under which the table holds every kept item;
// with one, identifiers holding no kept item are dropped, the others keeping their order.
template <typename Table>
void completeSubsetIdentifiers(
    QStringList &subsetIdentifiers, const QString &subsetsLabel, const Table &table)
{
    if (subsetsLabel.isEmpty()) {
        subsetIdentifiers.append(QString());
        return;
    }
    for (int i = subsetIdentifiers.size() - 1; i >= 0; --i)
        if (!table.contains(subsetIdentifiers.at(i)))
            subsetIdentifiers.removeAt(i);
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
