#ifndef CALCULATEDISTANCEMATRIXWORKERCLASS_H
#define CALCULATEDISTANCEMATRIXWORKERCLASS_H

#include "basematrix.h"
#include "baseworkerclass.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class BaseDataset;

// Relates every selected variable of dataset 1 to every selected variable of dataset 2 over the
// items both share (matched by identifier) with one of eight correlation or distance measures.
class CalculateDistanceMatrixWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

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

    // The eight measure names, in the dialog's order.
    static const QStringList &distanceFunctionNames();

    CalculateDistanceMatrixWorkerClass(QObject *parent, void *parameters);
    ~CalculateDistanceMatrixWorkerClass() override;

    bool checkInputParameters();

public slots:
    void doWork() override;

private:
    Parameters d_parameters;
};

#endif // CALCULATEDISTANCEMATRIXWORKERCLASS_H
