#ifndef CALCULATEDISTANCEMATRIXWORKERCLASS_H
#define CALCULATEDISTANCEMATRIXWORKERCLASS_H

#include "baseworkerclass.h"
#include "calculatedistancematrixengine.h"

#include <QStringList>

// Checks and logs a distance matrix run, matches the items of the two datasets by identifier,
// then runs its engine with the tables going to results or to the export directory.
class CalculateDistanceMatrixWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    using Parameters = CalculateDistanceMatrixEngine::Parameters;

    // The eight measure names, in the dialog's order.
    static const QStringList &distanceFunctionNames();

    CalculateDistanceMatrixWorkerClass(QObject *parent, void *parameters);
    ~CalculateDistanceMatrixWorkerClass() override;

    bool checkInputParameters();

public slots:
    void doWork() override;

private:
    // The items both datasets share; false, with the error logged, for an identifier twice in
    // a dataset among those matched, for 2 or fewer matched, or at a stop.
    bool matchItems(CalculateDistanceMatrixEngine::MatchedItems &matched);

    Parameters d_parameters;
};

#endif // CALCULATEDISTANCEMATRIXWORKERCLASS_H
