#ifndef ITEMLABELSFIXTURE_H
#define ITEMLABELSFIXTURE_H

#include "dataset.h"

#include <QSharedPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>

// A double dataset "item data" with variables as rows and items as columns. Each row is
// appended with its values, one per column; each column label is a list of (item, text) pairs,
// where a missing item has no value under that label.
struct ItemLabel
{
    QString label;
    QList<QPair<QString, QVariant>> values;
};

inline QSharedPointer<BaseDataset> makeItemDataset(const QStringList &items,
    const QList<QPair<QString, QVector<double>>> &rows, const QList<ItemLabel> &columnLabels)
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->setName(QStringLiteral("item data"));
    dataset->header(BaseMatrix::column).append(items);
    for (const auto &row : rows)
        dataset->appendVector<double>(row.first, row.second, BaseMatrix::row);
    Annotations &annotations = dataset->annotations(BaseMatrix::column);
    for (const ItemLabel &label : columnLabels)
        for (const auto &value : label.values)
            annotations.appendValue(value.first, label.label, value.second);
    return dataset;
}

#endif // ITEMLABELSFIXTURE_H
