/*
 * Reduces symmetric matrices to tridiagonal form, wraps LAPACK's thin SVD, and uses eigenvalues
 * and singular values to raise matrices to powers and to find orthonormal column bases; small
 * helpers fill matrices with random numbers and pick columns. A matrix is a vector of row vectors,
 * so data for LAPACK passes through column-major copies. The in-place functions overwrite their
 * argument and return it by reference.
 */
#include "matrixoperations.h"

#include "blasthreads.h"
#include "lapack.h"
#include "mathdescriptives.h"
#include "uniformrandomgenerator.h"

#include <cmath>
#include <vector>

namespace MatrixOperations {

namespace {

// Detaching first gives A its own storage, so writes through the raw pointers cannot reach an
// implicitly shared copy. The pointers go stale once a row is resized or replaced.
QVector<double *> rowPointers(Matrix &A)
{
    FunctionsForMultiThreading::detachMatrix(A);
    QVector<double *> rows(A.size());
    for (int i = 0; i < A.size(); ++i)
        rows[i] = A[i].data();
    return rows;
}

// Load and store are two separate atomic steps, so a counter may have one writing thread; others
// may read it meanwhile.
void addToCounter(std::atomic<double> &counter, double amount)
{
    counter.store(counter.load() + amount);
}

double reductionWork(int i)
{
    return (3.0 * i + 4.0) * (i - 1.0) / 2.0;
}

double accumulationWork(int i, int n)
{
    return 2.0 * i * i + i + n;
}

} // namespace

// Householder reduction of a symmetric A from its lower triangle. On return A holds the orthogonal
// Q with A = Q·T·Qᵀ, d the diagonal of T and e[1..n-1] its subdiagonal, with e[0] = 0. The counter
// restarts at zero and for n = 3 ends at 5 + 3 + 6 + 13 = 27.
void tred2(Matrix &A, QVector<double> &d, QVector<double> &e, std::atomic<double> &counter)
{
    counter.store(0.0);
    const int n = A.size();
    d.resize(n);
    e.resize(n);
    if (n == 0)
        return;
    const QVector<double *> rows = rowPointers(A);
    double *const *a = rows.constData();
    double *ed = e.data();

    // Rows go from last to first, since step i updates the leading block that later steps reduce.
    // Meanwhile e[0..i-1] is scratch; those entries get their final values in later steps.
    for (int i = n - 1; i >= 1; --i) {
        const int l = i - 1;
        long double h = 0.0L;
        if (l == 0) {
            ed[i] = a[i][l];
        } else {
            long double scale = 0.0L;
            for (int k = 0; k < i; ++k)
                scale += std::fabs(a[i][k]);
            // 2^-63: rows this small relative to nothing are left as they are.
            if (std::fabs(scale) <= 1.0842021724855044e-19L) {
                ed[i] = a[i][l];
            } else {
                // Dividing by the row's absolute sum keeps the squares in h from overflowing or
                // vanishing.
                for (int k = 0; k < i; ++k) {
                    a[i][k] = static_cast<double>(a[i][k] / scale);
                    const long double v = a[i][k];
                    h += v * v;
                }
                long double f = a[i][l];
                // g takes the sign opposite to f, so f - g adds magnitudes and cancels no digits.
                // For row (3, 4), scale is 7, h = 25/49, f = 4/7 and g = -5/7: e[i] becomes -5, h
                // 45/49 and the last entry 9/7.
                long double g = f >= 0.0L ? -std::sqrt(h) : std::sqrt(h);
                ed[i] = static_cast<double>(scale * g);
                h -= f * g;
                a[i][l] = static_cast<double>(f - g);
                f = 0.0L;
                for (int j = 0; j < i; ++j) {
                    // u/h is kept in column i above the diagonal, which the reduction does not
                    // read, for the accumulation. The sums below form A·u from the lower triangle,
                    // switching from row j to column j at the diagonal.
                    a[j][i] = static_cast<double>(a[i][j] / h);
                    g = 0.0L;
                    for (int k = 0; k <= j; ++k)
                        g += static_cast<long double>(a[j][k]) * a[i][k];
                    for (int k = j + 1; k < i; ++k)
                        g += static_cast<long double>(a[k][j]) * a[i][k];
                    const long double quotient = g / h;
                    ed[j] = static_cast<double>(quotient);
                    f += quotient * a[i][j];
                }
                // With p = A·u/h in e, q = p - hh·u makes the update A - u·qᵀ - q·uᵀ symmetric, so
                // the lower triangle suffices.
                const long double hh = f / (h + h);
                for (int j = 0; j < i; ++j)
                    ed[j] = static_cast<double>(ed[j] - hh * a[i][j]);
                for (int j = 0; j < i; ++j) {
                    const long double fj = a[i][j];
                    const long double gj = ed[j];
                    for (int k = 0; k <= j; ++k)
                        a[j][k] = static_cast<double>(a[j][k] - (fj * ed[k] + gj * a[i][k]));
                }
            }
        }
        if (i >= 2)
            addToCounter(counter, reductionWork(i));
        // Stored as a flag for now: zero means row i had no reflection. The accumulation tests it
        // before putting the real diagonal here.
        d[i] = static_cast<double>(h);
    }
    d[0] = 0.0;
    ed[0] = 0.0;

    // Accumulate Q on the transpose B = Aᵀ, so that the inner loops run along rows.
    transpose_inplace(A);
    const QVector<double *> bRows = rowPointers(A);
    double *const *b = bRows.constData();
    std::vector<double> w(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Column i of B is row i of A: u in entries 0..i-1, then the diagonal. The copy makes the
        // sums below contiguous.
        for (int j = 0; j < n; ++j)
            w[static_cast<size_t>(j)] = b[j][i];
        if (d[i] != 0.0 && i > 0) {
            for (int j = 0; j < i; ++j) {
                long double g = 0.0L;
                for (int k = 0; k < i; ++k)
                    g += static_cast<long double>(w[static_cast<size_t>(k)]) * b[j][k];
                for (int k = 0; k < i; ++k)
                    b[j][k] = static_cast<double>(b[j][k] - g * b[i][k]);
            }
        }
        d[i] = w[static_cast<size_t>(i)];
        b[i][i] = 1.0;
        // Row and column i become those of the identity, ready for the next, larger reflection.
        for (int j = 0; j < i; ++j) {
            b[j][i] = 0.0;
            b[i][j] = 0.0;
        }
        addToCounter(counter, accumulationWork(i, n));
    }
    transpose_inplace(A);
}

void tred2(Matrix &A, QVector<double> &d, QVector<double> &e)
{
    std::atomic<double> scratch { 0.0 };
    tred2(A, d, e, scratch);
}

// Thin SVD with k = min(m, n): U is m × k, VT is k × n and S is descending. A nonzero return is
// dgesdd's info; U and VT are then untouched, but S has already been resized to k.
int singularValueDecomposition(const Matrix &A, Matrix &U, QVector<double> &S, Matrix &VT)
{
    const int m = A.size();
    const int n = m ? A.at(0).size() : 0;
    const int k = std::min(m, n);
    std::vector<double> a(static_cast<size_t>(m) * static_cast<size_t>(n));
    for (int i = 0; i < m; ++i) {
        const double *row = A.at(i).constData();
        // With m = 3, entry (1, 2) lands at 1 + 2·3 = 7. Rows must be at least as long as the
        // first.
        for (int j = 0; j < n; ++j)
            a[static_cast<size_t>(i) + static_cast<size_t>(j) * m] = row[j];
    }
    S = QVector<double>(k, 0.0);
    std::vector<double> u(std::max<size_t>(1, static_cast<size_t>(m) * k));
    std::vector<double> vt(std::max<size_t>(1, static_cast<size_t>(n) * k));
    std::vector<int> iwork(static_cast<size_t>(std::max(1, 8 * k)));

    const char jobz = 'S';
    // LAPACK demands leading dimensions of at least 1, even for an empty matrix.
    const int lda = std::max(1, m);
    const int ldu = std::max(1, m);
    const int ldvt = std::max(1, k);
    double workQuery = 0.0;
    int lwork = -1;
    int info = 0;
    const BlasThreads::Caller caller;
    // lwork = -1 only asks for the best workspace size, returned in workQuery. The last argument
    // is the hidden length of the jobz string.
    dgesdd_(&jobz, &m, &n, a.data(), &lda, S.data(), u.data(), &ldu, vt.data(), &ldvt, &workQuery,
            &lwork, iwork.data(), &info, 1);
    if (info == 0) {
        lwork = std::max(1, static_cast<int>(workQuery));
        std::vector<double> work(static_cast<size_t>(lwork));
        dgesdd_(&jobz, &m, &n, a.data(), &lda, S.data(), u.data(), &ldu, vt.data(), &ldvt,
                work.data(), &lwork, iwork.data(), &info, 1);
    }
    if (info != 0)
        return info;
    VT = columnMajorOrderArrayToMatrix(vt.data(), k, n);
    U = columnMajorOrderArrayToMatrix(u.data(), m, k);
    return 0;
}

Matrix &orthogonalizeMatrix_inplace(Matrix &M, int *info)
{
    Matrix U;
    QVector<double> S;
    Matrix VT;
    const int result = singularValueDecomposition(M, U, S, VT);
    if (info)
        *info = result;
    // Singular values at rounding level count as zero: S = (5, 1e-16) gives a tolerance of 2.2e-15
    // and r = 1. As S is descending, the first r columns of U span the column space.
    const double tolerance = MathDescriptives::maximum(S) * (S.size() * 2.2e-16);
    int r = 0;
    for (const double s : qAsConst(S))
        if (s > tolerance)
            ++r;
    M = U;
    for (QVector<double> &row : M)
        row.resize(r);
    return M;
}

// Forms V·diag(λ^p)·Vᵀ, with the eigenvectors as columns of M. A negative eigenvalue with a
// fractional p gives NaN, a zero one with negative p infinity.
Matrix &mPower_inplace(Matrix &M, const double &p, int *info)
{
    QVector<double> lambda;
    const int result = eigenSym(M, lambda);
    if (info)
        *info = result;
    for (double &value : lambda)
        value = std::pow(value, p);
    return matrix_x_diagonalizedScalars_x_matrixTranspose_inplace(M, lambda);
}

Matrix &mPower_inplace_multiThreaded(Matrix &M, const double &p, int *info)
{
    QVector<double> lambda;
    const int result = eigenSym_multiThreaded(M, lambda);
    if (info)
        *info = result;
    const double exponent = p;
    // Taking the pointer here detaches once, before the jobs start; each job then writes its own
    // element.
    double *values = lambda.data();
    Detail::parallelFor(lambda.size(), [values, exponent](int i) {
        values[i] = std::pow(values[i], exponent);
    });
    return matrix_x_diagonalizedScalars_x_matrixTranspose_inplace_multiThreaded(M, lambda);
}

namespace {

// Draws run row by row through one generator, so the shape of M decides which draw lands where.
Matrix &fillWith(UniformRandomGenerator &generator, Matrix &M, double lower, double upper)
{
    FunctionsForMultiThreading::detachMatrix(M);
    for (QVector<double> &row : M) {
        double *data = row.data();
        for (int j = 0; j < row.size(); ++j)
            data[j] = generator.nextInRange(lower, upper);
    }
    return M;
}

} // namespace

Matrix &fillMatrixWithRandomNumbersFromUniformRealDistribution(Matrix &M, const double &lower,
                                                               const double &upper)
{
    UniformRandomGenerator generator;
    return fillWith(generator, M, lower, upper);
}

Matrix &fillMatrixWithRandomNumbersFromUniformRealDistribution(Matrix &M, const double &lower,
                                                               const double &upper,
                                                               std::uint32_t seed)
{
    UniformRandomGenerator generator(seed);
    return fillWith(generator, M, lower, upper);
}

// Columns follow the order of indexes, repeats included: (2, 0, 2) turns row (a, b, c) into (c, a,
// c). Each index must be valid in every row.
Matrix subMatrixBasedOnColumnIndexes(const Matrix &M, QList<int> indexes)
{
    Matrix result;
    result.reserve(M.size());
    for (const QVector<double> &row : M) {
        QVector<double> selected;
        selected.reserve(indexes.size());
        for (const int c : qAsConst(indexes))
            selected.append(row.at(c));
        result.append(selected);
    }
    return result;
}

QVector<double> columnVector(const Matrix &M, int j)
{
    QVector<double> result;
    result.reserve(M.size());
    for (const QVector<double> &row : M)
        result.append(row.at(j));
    return result;
}

} // namespace MatrixOperations
