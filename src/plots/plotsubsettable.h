#ifndef PLOTSUBSETTABLE_H
#define PLOTSUBSETTABLE_H

#include "basematrix.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class BaseDataset;

// The items of the histogram and box plots grouped by subset: every chosen item under the text of
// its annotation value under the subsets label, when that text is a chosen subset identifier;
// without a label every chosen item under the empty text.
struct PlotSubsetTable
{
    QHash<QString, QList<int>> itemIndexes;

    // Builds the table and completes the identifiers: without a label they become the single
    // empty identifier; with one, identifiers holding no item are dropped (last to first).
    static PlotSubsetTable collect(const BaseDataset &dataset, const QList<int> &items,
        const QString &label, QStringList &subsetIdentifiers,
        BaseMatrix::Orientation itemOrientation);

    // Every item of every subset once.
    int numberOfItems() const;

    // The variable's values at the items of each identifier, in order; empty for one that holds
    // no item.
    QVector<QVector<double>> valueVectors(const BaseMatrix &matrix, int variableIndex,
        const QStringList &subsetIdentifiers, BaseMatrix::Orientation variableOrientation) const;
};

#endif // PLOTSUBSETTABLE_H
