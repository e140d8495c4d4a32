#ifndef PRINCIPALCOMPONENTANALYSISWORKERCLASS_H
#define PRINCIPALCOMPONENTANALYSISWORKERCLASS_H

#include "basedataset.h"
#include "basematrix.h"
#include "baseworkerclass.h"
#include "componentanalysisfunctions.h"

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
// eigenvectors, the scores of the selected items and, for the two correlations, the loadings.
class PrincipalComponentAnalysisWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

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

    PrincipalComponentAnalysisWorkerClass(QObject *parent, void *parameters);
    ~PrincipalComponentAnalysisWorkerClass() override;

    bool checkInputParameters();

    // Rows (λ, |λ| / T × 100, Σ|λ| / T × 100) per eigenvalue, in order.
    static QVector<QVector<QVariant>> eigenvalueSummary(
        const QVector<double> &eigenvalues, double totalVariance);

    // The eigen-solver is reached through this member so that its failures can be provoked.
    TridiagonalEigenSolver d_tridiagonalEigenSolver;

public slots:
    void doWork() override;

private:
    QVector<QVector<double>> fetchData();
    // Applies rowFunction to every row over the pool, counting finished rows on slot 0; false
    // when a stop was asked for meanwhile.
    bool transformRows(QVector<QVector<double>> &rows, const QString &label,
        const std::function<void(QVector<double> &)> &rowFunction);

    Parameters d_parameters;
};

#endif // PRINCIPALCOMPONENTANALYSISWORKERCLASS_H
