#ifndef PRINCIPALCOMPONENTANALYSISWORKERCLASS_H
#define PRINCIPALCOMPONENTANALYSISWORKERCLASS_H

#include "baseworkerclass.h"
#include "principalcomponentanalysisengine.h"

// Checks and logs a principal component analysis, then runs its engine with the tables going
// to results or to the export directory.
class PrincipalComponentAnalysisWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    using Parameters = PrincipalComponentAnalysisEngine::Parameters;
    using TridiagonalEigenSolver = PrincipalComponentAnalysisEngine::TridiagonalEigenSolver;

    PrincipalComponentAnalysisWorkerClass(QObject *parent, void *parameters);
    ~PrincipalComponentAnalysisWorkerClass() override;

    bool checkInputParameters();

    // The eigen-solver is reached through this member so that its failures can be provoked.
    TridiagonalEigenSolver d_tridiagonalEigenSolver;

public slots:
    void doWork() override;

private:
    Parameters d_parameters;
};

#endif // PRINCIPALCOMPONENTANALYSISWORKERCLASS_H
