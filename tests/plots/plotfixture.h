#ifndef PLOTFIXTURE_H
#define PLOTFIXTURE_H

#include "dataset.h"

#include <QSharedPointer>
#include <QStringList>
#include <QVector>

// A 3 x 4 double dataset "plot data": rows A, B, C; columns c1 .. c4; row i, column j (from 0)
// holds 10 * (i + 1) + j + 1, so A = 11 12 13 14, B = 21 .. 24, C = 31 .. 34. Row label
// "symbol": A "sA", B "sB", C "sC"; row label "group": A "g2", C "g1", B none. Column label
// "batch": c1 "b1", c2 "b2", c3 "b1", c4 none.
inline QSharedPointer<BaseDataset> makePlotDataset()
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->setName(QStringLiteral("plot data"));
    dataset->header(BaseMatrix::column).append(QStringList { "c1", "c2", "c3", "c4" });
    const QStringList rows { "A", "B", "C" };
    for (int i = 0; i < rows.size(); ++i) {
        QVector<double> values;
        for (int j = 0; j < 4; ++j)
            values.append(10.0 * (i + 1) + j + 1);
        dataset->appendVector<double>(rows.at(i), values, BaseMatrix::row);
    }
    Annotations &rowAnnotations = dataset->annotations(BaseMatrix::row);
    rowAnnotations.appendValue("A", QString("symbol"), QVariant("sA"));
    rowAnnotations.appendValue("B", QString("symbol"), QVariant("sB"));
    rowAnnotations.appendValue("C", QString("symbol"), QVariant("sC"));
    rowAnnotations.appendValue("A", QString("group"), QVariant("g2"));
    rowAnnotations.appendValue("C", QString("group"), QVariant("g1"));
    Annotations &columnAnnotations = dataset->annotations(BaseMatrix::column);
    columnAnnotations.appendValue("c1", QString("batch"), QVariant("b1"));
    columnAnnotations.appendValue("c2", QString("batch"), QVariant("b2"));
    columnAnnotations.appendValue("c3", QString("batch"), QVariant("b1"));
    return dataset;
}

// Variables as rows v1, v2, ..., items as columns i1, i2, ...; an item's row label "group" holds
// its entry of groups, none where that is empty; row label "name" holds the entries of names.
inline QSharedPointer<BaseDataset> makeSubsetDataset(const QVector<QVector<double>> &rows,
    const QStringList &groups, const QStringList &names = QStringList())
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->setName(QStringLiteral("subset data"));
    QStringList items;
    for (int j = 0; j < rows.value(0).size(); ++j)
        items.append(QStringLiteral("i%1").arg(j + 1));
    dataset->header(BaseMatrix::column).append(items);
    for (int i = 0; i < rows.size(); ++i) {
        const QString variable = QStringLiteral("v%1").arg(i + 1);
        dataset->appendVector<double>(variable, rows.at(i), BaseMatrix::row);
        if (!names.value(i).isEmpty())
            dataset->annotations(BaseMatrix::row)
                .appendValue(variable, QString("name"), QVariant(names.at(i)));
    }
    for (int j = 0; j < items.size(); ++j)
        if (!groups.value(j).isEmpty())
            dataset->annotations(BaseMatrix::column)
                .appendValue(items.at(j), QString("group"), QVariant(groups.at(j)));
    return dataset;
}

// Variables v1 .. v3 over 20 items: v1 = j, v2 = 2 j, v3 = 3 at item j = 0 .. 19; item j in
// group A when j % 3 == 0, B when j % 3 == 1, none otherwise; under "name" the variables hold
// the names given.
inline QSharedPointer<BaseDataset> makeGroupedDataset(
    const QStringList &names = { "first", "second" })
{
    QVector<double> v1, v2, v3;
    QStringList groups;
    for (int j = 0; j < 20; ++j) {
        v1.append(j);
        v2.append(2.0 * j);
        v3.append(3.0);
        groups.append(j % 3 == 0 ? "A" : j % 3 == 1 ? "B" : "");
    }
    return makeSubsetDataset({ v1, v2, v3 }, groups, names);
}

#endif // PLOTFIXTURE_H
