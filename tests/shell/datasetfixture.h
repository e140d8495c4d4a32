#ifndef DATASETFIXTURE_H
#define DATASETFIXTURE_H

#include "dataset.h"

#include <QSharedPointer>
#include <QStringList>
#include <QVector>

// A 2 x 3 double dataset: rows r0, r1; columns c0, c1, c2; values 1 to 6 row by row. r1 and c2
// are deselected; row label "g" holds r0 = "x"; column labels "L0" and "L1".
inline QSharedPointer<BaseDataset> makeFixtureDataset()
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1", "c2" });
    dataset->appendVector<double>("r0", QVector<double> { 1, 2, 3 }, BaseMatrix::row);
    dataset->appendVector<double>("r1", QVector<double> { 4, 5, 6 }, BaseMatrix::row);
    dataset->header(BaseMatrix::row).setSelectionStatus(1, false);
    dataset->header(BaseMatrix::column).setSelectionStatus(2, false);
    dataset->annotations(BaseMatrix::row).appendValue("r0", QString("g"), QVariant("x"));
    dataset->annotations(BaseMatrix::column).appendLabel("L0");
    dataset->annotations(BaseMatrix::column).appendLabel("L1");
    return dataset;
}

// Rows named r0 .. r<n-1>, one column c0 holding the row's number; all selected.
inline QSharedPointer<BaseDataset> makeTallDataset(int rows)
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(QStringLiteral("c0"));
    for (int row = 0; row < rows; ++row)
        dataset->appendVector<double>(
            QStringLiteral("r%1").arg(row), QVector<double> { double(row) }, BaseMatrix::row);
    return dataset;
}

#endif // DATASETFIXTURE_H
