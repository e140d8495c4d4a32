#ifndef COMPONENTANALYSISFUNCTIONS_H
#define COMPONENTANALYSISFUNCTIONS_H

#include "matrixoperations.h"
#include "vectoroperations.h"

#include <QVector>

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

} // namespace ComponentAnalysisFunctions

#endif // COMPONENTANALYSISFUNCTIONS_H
