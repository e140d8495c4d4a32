#ifndef COMPARESAMPLESFIXTURE_H
#define COMPARESAMPLESFIXTURE_H

// Small double datasets for the compare-samples tests: variables are rows, items are columns.

#include "dataset.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QStringList>
#include <QVector>

using LabelledValues = QList<QPair<QString, QStringList>>;

struct CompareSamplesFixture
{
    QString name = QStringLiteral("D");
    QStringList variables;
    QStringList items;
    // One row per variable; a missing row holds 0, 1, 2, ... over the items.
    QVector<QVector<double>> values;
    // Per label, in label order, one value per item or variable; an empty text stores nothing.
    LabelledValues itemAnnotations;
    LabelledValues variableAnnotations;

    QSharedPointer<BaseDataset> make() const
    {
        return QSharedPointer<BaseDataset>(create());
    }

    // For owners that take a plain pointer, such as the overview.
    BaseDataset *create() const
    {
        auto *dataset = new Dataset<double>();
        dataset->setName(name);
        dataset->header(BaseMatrix::column).append(items);
        for (int v = 0; v < variables.count(); ++v) {
            QVector<double> row = values.value(v);
            if (row.isEmpty())
                for (int i = 0; i < items.count(); ++i)
                    row.append(i);
            dataset->appendVector<double>(variables.at(v), row, BaseMatrix::row);
        }
        annotate(*dataset, BaseMatrix::column, items, itemAnnotations);
        annotate(*dataset, BaseMatrix::row, variables, variableAnnotations);
        return dataset;
    }

    static void annotate(BaseDataset &dataset, BaseMatrix::Orientation orientation,
        const QStringList &identifiers, const LabelledValues &annotations)
    {
        for (const auto &labelled : annotations) {
            dataset.annotations(orientation).appendLabel(labelled.first);
            for (int i = 0; i < identifiers.count(); ++i)
                if (!labelled.second.value(i).isEmpty())
                    dataset.annotations(orientation)
                        .appendValue(
                            identifiers.at(i), labelled.first, QVariant(labelled.second.at(i)));
        }
    }
};

inline QStringList numbered(const QString &prefix, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(prefix + QString::number(i));
    return names;
}

// Identifiers with their header indexes 0, 1, ..., as a selection of every identifier.
inline QPair<QStringList, QList<int>> allOf(const QStringList &identifiers)
{
    QList<int> indexes;
    for (int i = 0; i < identifiers.count(); ++i)
        indexes.append(i);
    return qMakePair(identifiers, indexes);
}

// Variables v0..v2 (label "Symbol": s0..s2) and items i0..i7 with "group" = A, B, A, -, B, A, C, B
// and "batch" = x, x, y, y, x, y, x, y.
inline CompareSamplesFixture compareSamplesFixture()
{
    CompareSamplesFixture fixture;
    fixture.variables = numbered(QStringLiteral("v"), 3);
    fixture.items = numbered(QStringLiteral("i"), 8);
    fixture.itemAnnotations = {
        { QStringLiteral("group"), { "A", "B", "A", "", "B", "A", "C", "B" } },
        { QStringLiteral("batch"), { "x", "x", "y", "y", "x", "y", "x", "y" } },
    };
    fixture.variableAnnotations = { { QStringLiteral("Symbol"), { "s0", "s1", "s2" } } };
    return fixture;
}

inline QSharedPointer<BaseDataset> makeCompareSamplesDataset()
{
    return compareSamplesFixture().make();
}

#endif // COMPARESAMPLESFIXTURE_H
