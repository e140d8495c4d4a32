/*
 * Groups chosen items by annotation text and reads a variable's values per group. collect runs
 * first and changes the caller's identifier list; that same list then goes to valueVectors, so
 * vectors and groups line up.
 */
#include "plotsubsettable.h"

#include "basedataset.h"
#include "rankingofitems.h"

#include <QSet>

PlotSubsetTable PlotSubsetTable::collect(const BaseDataset &dataset, const QList<int> &items,
    const QString &label, QStringList &subsetIdentifiers, BaseMatrix::Orientation itemOrientation)
{
    PlotSubsetTable table;
    const QSet<QString> allowed(subsetIdentifiers.cbegin(), subsetIdentifiers.cend());
    table.itemIndexes
        = dataset.annotationValueToIndexes<QString>(items, label, allowed, itemOrientation);
    // Needs the filled table, as it drops identifiers that are not among its keys.
    RankingOfItems::completeSubsetIdentifiers(subsetIdentifiers, label, table.itemIndexes);
    return table;
}

int PlotSubsetTable::numberOfItems() const
{
    int count = 0;
    for (auto it = itemIndexes.cbegin(); it != itemIndexes.cend(); ++it)
        count += it.value().size();
    return count;
}

QVector<QVector<double>> PlotSubsetTable::valueVectors(const BaseMatrix &matrix, int variableIndex,
    const QStringList &subsetIdentifiers, BaseMatrix::Orientation variableOrientation) const
{
    QVector<QVector<double>> vectors;
    vectors.reserve(subsetIdentifiers.size());
    for (const QString &identifier : subsetIdentifiers) {
        const auto it = itemIndexes.constFind(identifier);
        // An absent identifier still takes a slot: for A, B, C without B, C stays at index 2.
        vectors.append(it == itemIndexes.cend()
                ? QVector<double>()
                : matrix.vectorOfDouble(variableIndex, it.value(), variableOrientation));
    }
    return vectors;
}
