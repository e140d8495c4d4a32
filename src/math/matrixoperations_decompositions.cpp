#include "matrixoperations.h"

#include "lapack.h"
#include "mathdescriptives.h"
#include "uniformrandomgenerator.h"

#include <QMutex>

#include <cmath>
#include <vector>

namespace MatrixOperations {

namespace {

QVector<double *> rowPointers(Matrix &A)
{
    FunctionsForMultiThreading::detachMatrix(A);
    QVector<double *> rows(A.size());
    for (int i = 0; i < A.size(); ++i)
        rows[i] = A[i].data();
    return rows;
}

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

// Runs job(list) for every non-empty list on the global pool and waits. Waiting runs a job that
// has not started in the waiting thread, so a busy pool or a call from a pool task still ends.
template<typename Job>
void runOnLists(const QVector<QVector<int>> &lists, const Job &job)
{
    QFutureSynchronizer<void> synchronizer;
    for (const QVector<int> &list : lists)
        if (!list.isEmpty())
            synchronizer.addFuture(QtConcurrent::run([&job, &list]() { job(list); }));
    synchronizer.waitForFinished();
}

} // namespace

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
                for (int k = 0; k < i; ++k) {
                    a[i][k] = static_cast<double>(a[i][k] / scale);
                    const long double v = a[i][k];
                    h += v * v;
                }
                long double f = a[i][l];
                long double g = f >= 0.0L ? -std::sqrt(h) : std::sqrt(h);
                ed[i] = static_cast<double>(scale * g);
                h -= f * g;
                a[i][l] = static_cast<double>(f - g);
                f = 0.0L;
                for (int j = 0; j < i; ++j) {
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

void tred2_multiThreaded(Matrix &A, QVector<double> &d, QVector<double> &e,
                         std::atomic<double> &counter)
{
    counter.store(0.0);
    const int n = A.size();
    d.resize(n);
    e.resize(n);
    if (n == 0)
        return;
    QMutex sumLock;
    const int k = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    QVector<QVector<int>> lists =
            FunctionsForMultiThreading::createIndexSchedulerForMultiThreading(n, k);
    const QVector<double *> rows = rowPointers(A);
    double *const *a = rows.constData();
    double *ed = e.data();

    // The strictly upper part of the rows still to be reduced is free until the step of its
    // column stores u/h there, so it holds a mirror of the lower triangle: each job then reads
    // and updates its own row contiguously. Mirror and lower entries get the same operands in
    // the same order, so they stay bitwise equal and every value is that of the column-wise
    // formulation.
    for (int j = 0; j < n; ++j)
        for (int c = j + 1; c < n; ++c)
            a[j][c] = a[c][j];

    for (int i = n - 1; i >= 1; --i) {
        lists[i % k].removeLast();
        const int l = i - 1;
        double h = 0.0;
        if (l == 0) {
            ed[1] = a[1][0];
        } else {
            double scale = 0.0;
            for (int c = 0; c < i; ++c)
                scale += std::fabs(a[i][c]);
            if (scale == 0.0) {
                ed[i] = a[i][l];
            } else {
                double *u = a[i];
                runOnLists(lists, [u, scale, &h, &sumLock](const QVector<int> &list) {
                    double partial = 0.0;
                    for (const int c : list) {
                        u[c] = u[c] / scale;
                        partial += u[c] * u[c];
                    }
                    QMutexLocker locker(&sumLock);
                    h += partial;
                });
                double f = u[l];
                const double g = f >= 0.0 ? -std::sqrt(h) : std::sqrt(h);
                ed[i] = scale * g;
                h = h - g * f;
                u[l] = f - g;
                f = 0.0;
                runOnLists(lists, [a, u, i, h, ed, &f, &sumLock](const QVector<int> &list) {
                    double partial = 0.0;
                    for (const int j : list) {
                        const double *row = a[j];
                        double g = 0.0;
                        for (int c = 0; c < i; ++c)
                            g += row[c] * u[c];
                        a[j][i] = u[j] / h;
                        ed[j] = g / h;
                        partial += (g / h) * u[j];
                    }
                    QMutexLocker locker(&sumLock);
                    f += partial;
                });
                const double hh = f / (h + h);
                for (int j = 0; j < i; ++j)
                    ed[j] = ed[j] - u[j] * hh;
                runOnLists(lists, [a, u, i, ed](const QVector<int> &list) {
                    for (const int j : list) {
                        double *row = a[j];
                        const double ej = ed[j];
                        const double uj = u[j];
                        for (int c = 0; c < i; ++c)
                            row[c] = row[c] - (u[c] * ej + ed[c] * uj);
                    }
                });
            }
        }
        if (i >= 2)
            addToCounter(counter, reductionWork(i));
        d[i] = h;
    }
    d[0] = 0.0;
    ed[0] = 0.0;

    transpose_inplace_multiThreaded(A);
    const QVector<double *> bRows = rowPointers(A);
    double *const *b = bRows.constData();
    for (QVector<int> &list : lists)
        list.clear();
    std::vector<double> w(static_cast<size_t>(n));
    const double *wd = w.data();
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            w[static_cast<size_t>(j)] = b[j][i];
        if (i > 0)
            lists[i % k].append(i - 1);
        if (d[i] != 0.0) {
            const double *bi = b[i];
            runOnLists(lists, [b, bi, wd, i](const QVector<int> &list) {
                for (const int j : list) {
                    double *row = b[j];
                    double g = 0.0;
                    for (int c = 0; c < i; ++c)
                        g += wd[c] * row[c];
                    for (int c = 0; c < i; ++c)
                        row[c] = row[c] - bi[c] * g;
                }
            });
        }
        d[i] = w[static_cast<size_t>(i)];
        b[i][i] = 1.0;
        for (int j = 0; j < i; ++j) {
            b[j][i] = 0.0;
            b[i][j] = 0.0;
        }
        addToCounter(counter, accumulationWork(i, n));
    }
    transpose_inplace_multiThreaded(A);
}

void tred2_multiThreaded(Matrix &A, QVector<double> &d, QVector<double> &e)
{
    std::atomic<double> scratch { 0.0 };
    tred2_multiThreaded(A, d, e, scratch);
}

int eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix(QVector<double> &d, QVector<double> &e,
                                                      int k, QVector<double> &eigenvalues,
                                                      Matrix &Q)
{
    const int n = d.size();
    std::vector<int> isuppz(static_cast<size_t>(2 * std::max(n, 1)), 0);
    std::vector<double> W(static_cast<size_t>(std::max(n, 1)), 0.0);
    std::vector<double> Z(static_cast<size_t>(std::max(n, 1)) * static_cast<size_t>(std::max(k, 1)),
                          0.0);
    if (!e.isEmpty())
        e.removeFirst();
    e.append(0.0);

    const char jobz = 'v';
    const char range = 'i';
    const double vl = 0.0;
    const double vu = 0.0;
    const int il = n - k + 1;
    const int iu = n;
    const double abstol = 0.0;
    int m = 0;
    const int ldz = std::max(n, 1);
    double workQuery = 0.0;
    int iworkQuery = 0;
    int lwork = -1;
    int liwork = -1;
    int info = 0;
    dstegr_(&jobz, &range, &n, d.data(), e.data(), &vl, &vu, &il, &iu, &abstol, &m, W.data(),
            Z.data(), &ldz, isuppz.data(), &workQuery, &lwork, &iworkQuery, &liwork, &info, 1, 1);
    lwork = std::max(1, static_cast<int>(workQuery));
    liwork = std::max(1, iworkQuery);
    {
        std::vector<double> work(static_cast<size_t>(lwork), 0.0);
        std::vector<int> iwork(static_cast<size_t>(liwork), 0);
        info = 0;
        dstegr_(&jobz, &range, &n, d.data(), e.data(), &vl, &vu, &il, &iu, &abstol, &m, W.data(),
                Z.data(), &ldz, isuppz.data(), work.data(), &lwork, iwork.data(), &liwork, &info,
                1, 1);
    }
    d.clear();
    e.clear();

    // LAPACK lists the selected eigenvalues ascending; the result is largest first.
    eigenvalues.resize(k);
    for (int c = 0; c < k; ++c)
        eigenvalues[c] = W[static_cast<size_t>(k - 1 - c)];
    Matrix zPrime(n, QVector<double>(k, 0.0));
    for (int j = 0; j < n; ++j) {
        double *row = zPrime[j].data();
        for (int c = 0; c < k; ++c)
            row[c] = Z[static_cast<size_t>(j) + static_cast<size_t>(k - 1 - c) * n];
    }
    matrix1_x_matrix2_inplace_multiThreaded(Q, zPrime);
    return info;
}

int eigenSym(Matrix &A, QVector<double> &eigenvalues)
{
    QVector<double> d;
    QVector<double> e;
    tred2(A, d, e);
    return eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix(d, e, A.size(), eigenvalues, A);
}

int eigenSym_multiThreaded(Matrix &A, QVector<double> &eigenvalues)
{
    QVector<double> d;
    QVector<double> e;
    tred2_multiThreaded(A, d, e);
    return eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix(d, e, A.size(), eigenvalues, A);
}

int singularValueDecomposition(const Matrix &A, Matrix &U, QVector<double> &S, Matrix &VT)
{
    const int m = A.size();
    const int n = m ? A.at(0).size() : 0;
    const int k = std::min(m, n);
    std::vector<double> a(static_cast<size_t>(m) * static_cast<size_t>(n));
    for (int i = 0; i < m; ++i) {
        const double *row = A.at(i).constData();
        for (int j = 0; j < n; ++j)
            a[static_cast<size_t>(i) + static_cast<size_t>(j) * m] = row[j];
    }
    S = QVector<double>(k, 0.0);
    std::vector<double> u(std::max<size_t>(1, static_cast<size_t>(m) * k));
    std::vector<double> vt(std::max<size_t>(1, static_cast<size_t>(n) * k));
    std::vector<int> iwork(static_cast<size_t>(std::max(1, 8 * k)));

    const char jobz = 'S';
    const int lda = std::max(1, m);
    const int ldu = std::max(1, m);
    const int ldvt = std::max(1, k);
    double workQuery = 0.0;
    int lwork = -1;
    int info = 0;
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
    double *values = lambda.data();
    Detail::parallelFor(lambda.size(), [values, exponent](int i) {
        values[i] = std::pow(values[i], exponent);
    });
    return matrix_x_diagonalizedScalars_x_matrixTranspose_inplace_multiThreaded(M, lambda);
}

Matrix &fillMatrixWithRandomNumbersFromUniformRealDistribution(Matrix &M, const double &lower,
                                                               const double &upper)
{
    UniformRandomGenerator generator;
    FunctionsForMultiThreading::detachMatrix(M);
    for (QVector<double> &row : M) {
        double *data = row.data();
        for (int j = 0; j < row.size(); ++j)
            data[j] = generator.nextInRange(lower, upper);
    }
    return M;
}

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
