#ifndef WIDEDATAFIXTURE_H
#define WIDEDATAFIXTURE_H

// Wide data for the component analyses (more variables than items) and the independent
// reference their eigenpairs are checked against: the SVD of the preprocessed data matrix.

#include "dataset.h"
#include "matrixoperations.h"

#include <QPair>
#include <QSharedPointer>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

extern "C" void dsyrk_(const char *uplo, const char *trans, const int *n, const int *k,
    const double *alpha, const double *a, const int *lda, const double *beta, double *c,
    const int *ldc, std::size_t, std::size_t);

namespace WideData {

using Rows = QVector<QVector<double>>;

struct Fixture
{
    QSharedPointer<BaseDataset> dataset;
    Rows values; // variables × items
    QPair<QStringList, QList<int>> variables;
    QPair<QStringList, QList<int>> items;
};

// n variables over m items of normal values, variable v scaled by 1 + v % 5 so that the spectrum
// is not flat; the variables along the given orientation.
inline Fixture make(int n, int m, BaseMatrix::Orientation orientation, unsigned seed = 77u)
{
    Fixture f;
    std::mt19937 engine(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    f.values = Rows(n, QVector<double>(m));
    for (int v = 0; v < n; ++v)
        for (double &x : f.values[v])
            x = normal(engine) * (1 + v % 5) + v % 3;
    for (int v = 0; v < n; ++v) {
        f.variables.first << QStringLiteral("v%1").arg(v);
        f.variables.second << v;
    }
    for (int t = 0; t < m; ++t) {
        f.items.first << QStringLiteral("i%1").arg(t);
        f.items.second << t;
    }
    f.dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    if (orientation == BaseMatrix::row) {
        f.dataset->header(BaseMatrix::column).append(f.items.first);
        for (int v = 0; v < n; ++v)
            f.dataset->appendVector<double>(f.variables.first.at(v), f.values.at(v), orientation);
    } else {
        f.dataset->header(BaseMatrix::column).append(f.variables.first);
        for (int t = 0; t < m; ++t) {
            QVector<double> row(n);
            for (int v = 0; v < n; ++v)
                row[v] = f.values.at(v).at(t);
            f.dataset->appendVector<double>(f.items.first.at(t), row, BaseMatrix::row);
        }
    }
    return f;
}

// Every row centred; with unitLength also divided by its l2 norm.
inline Rows preprocessed(Rows rows, bool unitLength)
{
    for (QVector<double> &row : rows) {
        double mean = 0.0;
        for (double x : row)
            mean += x;
        mean /= row.size();
        double norm = 0.0;
        for (double &x : row) {
            x -= mean;
            norm += x * x;
        }
        if (unitLength)
            for (double &x : row)
                x /= std::sqrt(norm);
    }
    return rows;
}

// Eigenpairs of S = P·Pᵀ / divisor from the SVD P = U·Σ·Vᵀ (LAPACK dgesdd): eigenvalues σ² /
// divisor, largest first, and eigenvectors the columns of U (n × min(n, m)).
struct Eigenpairs
{
    QVector<double> values;
    Rows vectors;
};

inline Eigenpairs bySvd(const Rows &P, double divisor)
{
    Eigenpairs pairs;
    Rows VT;
    QVector<double> sigma;
    MatrixOperations::singularValueDecomposition(P, pairs.vectors, sigma, VT);
    for (double s : sigma)
        pairs.values.append(s * s / divisor);
    return pairs;
}

inline QVector<double> column(const Rows &rows, int c)
{
    QVector<double> result;
    for (const QVector<double> &row : rows)
        result.append(row.at(c));
    return result;
}

inline double norm(const QVector<double> &x)
{
    double sum = 0.0;
    for (double v : x)
        sum += v * v;
    return std::sqrt(sum);
}

// ‖a ∓ b‖ / ‖b‖, the smaller of the two signs.
inline double relativeDifferenceUpToSign(const QVector<double> &a, const QVector<double> &b)
{
    double minus = 0.0;
    double plus = 0.0;
    for (int i = 0; i < b.size(); ++i) {
        minus += (a.at(i) - b.at(i)) * (a.at(i) - b.at(i));
        plus += (a.at(i) + b.at(i)) * (a.at(i) + b.at(i));
    }
    return std::sqrt(std::min(minus, plus)) / norm(b);
}

// Whether the element of largest magnitude (the first of equal ones) is positive.
inline bool largestElementIsPositive(const QVector<double> &x)
{
    int at = 0;
    for (int i = 1; i < x.size(); ++i)
        if (std::abs(x.at(i)) > std::abs(x.at(at)))
            at = i;
    return x.at(at) > 0.0;
}

// max |(Eᵀ·E − I)[a][b]| over the columns of E (n × k rows), from the BLAS's own product.
inline double largestDeviationFromOrthonormal(const Rows &E)
{
    const int n = E.size();
    const int k = n ? E.at(0).size() : 0;
    // Row-major E is column-major Eᵀ (k × n); C = (Eᵀ)·(Eᵀ)ᵀ.
    std::vector<double> a(std::size_t(n) * std::size_t(k));
    for (int v = 0; v < n; ++v)
        std::copy(E.at(v).cbegin(), E.at(v).cend(), a.begin() + std::ptrdiff_t(v) * k);
    std::vector<double> c(std::size_t(k) * std::size_t(k), 0.0);
    const double one = 1.0;
    const double zero = 0.0;
    dsyrk_("U", "N", &k, &n, &one, a.data(), &k, &zero, c.data(), &k, 1, 1);
    double worst = 0.0;
    for (int col = 0; col < k; ++col)
        for (int row = 0; row <= col; ++row)
            worst = std::max(worst,
                std::abs(c[std::size_t(row) + std::size_t(col) * std::size_t(k)]
                    - (row == col ? 1.0 : 0.0)));
    return worst;
}

} // namespace WideData

#endif // WIDEDATAFIXTURE_H
