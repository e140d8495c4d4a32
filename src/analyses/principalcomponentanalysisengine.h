#ifndef PRINCIPALCOMPONENTANALYSISENGINE_H
#define PRINCIPALCOMPONENTANALYSISENGINE_H

#include "basedataset.h"
#include "basematrix.h"
#include "componentanalysisfunctions.h"
#include "engineoutput.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

// Principal components of the covariance, correlation, distance covariance or distance
// correlation matrix of the selected variables: the matrix, an eigenvalue summary, the
// eigenvectors, the scores of the selected items and, for the two correlations, the loadings,
// each handed to the output as soon as it is made.
class PrincipalComponentAnalysisEngine
{
public:
    struct Parameters
    {
        QSharedPointer<BaseDataset> d_dataset;
        // 0 covariance, 1 correlation, 2 distance covariance, 3 distance correlation
        int d_mode = 0;
        int d_numberOfComponentsToExtract = 0;
        BaseMatrix::Orientation d_orientation = BaseMatrix::row;
        QString d_exportDirectory;
        QPair<QStringList, QList<int>> d_selectedItemIdentifiersAndIndexes;
        QPair<QStringList, QList<int>> d_selectedVariableIdentifiersAndIndexes;
    };

    using TridiagonalEigenSolver = ComponentAnalysisFunctions::TridiagonalEigenSolver;

    // The parameters must have passed the worker's checks: at least 2 items, and 1 <= k <= n.
    PrincipalComponentAnalysisEngine(
        const Parameters &parameters, TridiagonalEigenSolver solver, EngineOutput &output);

    // The association matrix's name for a mode, as the log and the tables say it.
    static QString associationName(int mode);

    // Rows (λ, |λ| / T × 100, Σ|λ| / T × 100) per eigenvalue, in order.
    static QVector<QVector<QVariant>> eigenvalueSummary(
        const QVector<double> &eigenvalues, double totalVariance);

    // Computes and hands over every table in turn. Ends early at a stop, at a table the output
    // could not keep, at an undefined association or at a failed solver, the last two with their
    // error lines.
    void run();

private:
    QVector<QVector<double>> fetchData();
    // Applies rowFunction to every row over the pool, counting finished rows on slot 0; false
    // when a stop was asked for meanwhile.
    bool transformRows(QVector<QVector<double>> &rows, const QString &label,
        const std::function<void(QVector<double> &)> &rowFunction);

    const Parameters &d_parameters;
    TridiagonalEigenSolver d_tridiagonalEigenSolver;
    EngineOutput &d_output;
};

#endif // PRINCIPALCOMPONENTANALYSISENGINE_H
