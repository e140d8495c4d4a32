#ifndef COMPONENTANALYSISFUNCTIONS_H
#define COMPONENTANALYSISFUNCTIONS_H

#include "basedataset.h"
#include "basematrix.h"
#include "componentanalysistables.h"
#include "loglistmodel.h"
#include "matrixoperations.h"
#include "vectoroperations.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The element functions that the principal and independent component analyses hand to the
// numerical library: association measures of two data rows for the symmetric matrix builder,
// and the product of the row scalings. None keeps state, so many pool tasks may call one at
// once.
namespace ComponentAnalysisFunctions {

// dotProduct(x, y) / (length − 1) in long double: the sample covariance of two centred rows.
// The library's own pair function, so that the symmetric builder takes its batched path.
using CovarianceFunction = MatrixOperations::CovariancePairFunction;
inline constexpr CovarianceFunction covarianceFunction {};

// The correlation of two centred rows of unit length is their plain dot product: pass
// VectorOperations::dotProduct itself, which the builder batches as it does the covariance.

// √ of the biased squared distance covariance: the sample distance covariance of two rows.
struct DistanceCovarianceFunction
{
    double operator()(const QVector<double> &x, const QVector<double> &y) const;
};
inline constexpr DistanceCovarianceFunction distanceCovarianceFunction {};

// The biased distance correlation of two rows.
struct ComponentDistanceCorrelation
{
    double operator()(const QVector<double> &x, const QVector<double> &y) const;
};
inline constexpr ComponentDistanceCorrelation componentDistanceCorrelation {};

// a · b: scales a matrix's row elements by the vector element of their column.
inline double productFunction(const double &a, const double &b)
{
    return a * b;
}

// The k largest eigenpairs of a tridiagonal matrix, as
// MatrixOperations::eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix computes them; workers hold
// one so that tests can provoke the solver's failures.
using TridiagonalEigenSolver = std::function<int(QVector<double> &d, QVector<double> &e, int k,
    QVector<double> &eigenvalues, QVector<QVector<double>> &transformation)>;

// The log line for the eigen-solver's INFO: a message for 0, an error for anything else.
QPair<LogListModel::Type, QString> eigenSolverOutcome(int info);

// One error line per variable whose entries of the association matrix S are not all finite, as
// the eigen-solver fails on such a matrix: those with a non-finite diagonal or one below the
// normal doubles where they vary (underflowed, as 2^-1000 · data), or, when every diagonal is
// sound, those whose row holds a non-finite entry. Each line says why, from valuesOf(v), the
// values of variable v over the selected items, read only for the variables named. association
// names S's measure ("correlation", …). Empty when S is finite.
QStringList undefinedAssociationErrors(const QVector<QVector<double>> &S,
    const QStringList &variableLabels, const QString &association,
    const std::function<QVector<double>(int v)> &valuesOf);
// The same for S made when read: its rows are read only when its diagonal leaves them in doubt.
QStringList undefinedAssociationErrors(const ComponentAnalysisTables::AssociationCells &S,
    const QStringList &variableLabels, const QString &association,
    const std::function<QVector<double>(int v)> &valuesOf);

// The same over the selection of a component analysis's parameters (its dataset, orientation,
// selected variables and items).
template <typename Association, typename Parameters>
QStringList undefinedAssociationErrorsOfSelection(const Association &S,
    const QStringList &variableLabels, const QString &association, const Parameters &p)
{
    const BaseMatrix *matrix = static_cast<const BaseDataset &>(*p.d_dataset).baseMatrix();
    return undefinedAssociationErrors(S, variableLabels, association, [&](int v) {
        return matrix->vectorOfDouble(p.d_selectedVariableIdentifiersAndIndexes.second.at(v),
            p.d_selectedItemIdentifiersAndIndexes.second, p.d_orientation);
    });
}

} // namespace ComponentAnalysisFunctions

#endif // COMPONENTANALYSISFUNCTIONS_H
