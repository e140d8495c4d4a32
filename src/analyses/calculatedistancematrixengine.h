#ifndef CALCULATEDISTANCEMATRIXENGINE_H
#define CALCULATEDISTANCEMATRIXENGINE_H

#include "basematrix.h"
#include "engineoutput.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class BaseDataset;

// Relates every selected variable of dataset 1 to every selected variable of dataset 2 over the
// items both share with one of eight correlation or distance measures: a table of statistics
// and, when asked for, one of p-values, a row per dataset-1 variable.
class CalculateDistanceMatrixEngine
{
public:
    struct Parameters
    {
        QSharedPointer<BaseDataset> d_dataset1;
        QSharedPointer<BaseDataset> d_dataset2;
        BaseMatrix::Orientation d_orientationDataset1 = BaseMatrix::row;
        BaseMatrix::Orientation d_orientationDataset2 = BaseMatrix::row;
        QPair<QStringList, QList<int>> d_items1;
        QPair<QStringList, QList<int>> d_variables1;
        QPair<QStringList, QList<int>> d_items2;
        QPair<QStringList, QList<int>> d_variables2;
        QString d_distanceFunction = QStringLiteral("Pearson");
        bool d_calculatePValues = true;
        int d_numberOfPermutations = 1000;
        QString d_exportDirectory;
    };

    // The items the two datasets share, matched by identifier: index i of dataset 1's matrix
    // pairs with index i of dataset 2's.
    struct MatchedItems
    {
        QStringList identifiers;
        QList<int> indexes1;
        QList<int> indexes2;
    };

    // The eight measure names, in the dialog's order.
    static const QStringList &distanceFunctionNames();

    // The parameters must name one of the measures; at least 3 items matched.
    CalculateDistanceMatrixEngine(
        const Parameters &parameters, const MatchedItems &matched, EngineOutput &output);

    // Computes every pair, warns of those that are not a number and why, then hands over the
    // tables; ends early at a stop or at a table the output could not keep.
    void run();

private:
    const Parameters &d_parameters;
    const MatchedItems &d_matched;
    EngineOutput &d_output;
};

#endif // CALCULATEDISTANCEMATRIXENGINE_H
