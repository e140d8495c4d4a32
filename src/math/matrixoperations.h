#ifndef MATRIXOPERATIONS_H
#define MATRIXOPERATIONS_H

#include "functionsformultithreading.h"
#include "vectoroperations.h"

#include <QList>
#include <QReadWriteLock>
#include <QThreadPool>
#include <QVector>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <type_traits>
#include <utility>

// Operations on matrices held row by row as QVector<QVector<T>> (outer index = row).
namespace MatrixOperations {

namespace Detail {
// Side of the square tiles the in-place transpose exchanges: a tile and its mirror (64 × 64
// doubles, 32 KB each) stay in the second-level cache while the rows stream through.
constexpr int TransposeTile = 64;

// Lets row i start once row i - 1 has read row i. A counting semaphore acquired with different
// counts by many threads lost a wake-up now and then (Qt 5.15), so the gate is a plain
// condition on one monotonic counter.
class RowGate
{
public:
    void waitUntilOpenFor(int row)
    {
        std::unique_lock<std::mutex> locker(d_mutex);
        d_condition.wait(locker, [this, row] { return d_open >= row; });
    }
    void openFor(int row)
    {
        {
            std::lock_guard<std::mutex> locker(d_mutex);
            d_open = std::max(d_open, row);
        }
        d_condition.notify_all();
    }

private:
    std::mutex d_mutex;
    std::condition_variable d_condition;
    int d_open = 0;
};

// A row of a gated chain that fails opens every gate, so that the rows after it, which wait
// for it, end too and the failure can leave the chain.
template <typename Row> void gatedRow(RowGate &gate, int last, const Row &row)
{
    try {
        row();
    } catch (...) {
        gate.openFor(last);
        throw;
    }
}

// Calls body(i) for every i in [0, count) from at most maxThreadCount workers, the calling
// thread one of them, each taking the next index until none is left. Qt's blocking maps wait
// for pool threads and hang while other work holds them; here a task no pool thread has begun
// is taken back by the caller (TaskGroup), so this finishes with a busy or one-thread pool,
// inside a pool task, and when the pool cannot start a thread. The first exception a call
// throws stops the others from taking indexes and is rethrown here once they have returned.
template<typename Body>
void parallelFor(int count, const Body &body)
{
    if (count <= 0)
        return;
    const int k = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    const int tasks = std::min(k, count);
    std::atomic<int> next { 0 };
    FunctionsForMultiThreading::TaskGroup group;
    group.runWorkers(tasks, [&next, count, &body, &group](int) {
        for (int i = next.fetch_add(1); i < count && !group.failed(); i = next.fetch_add(1))
            body(i);
    });
}
} // namespace Detail

// Transposes M in place on the global thread pool and returns M once every task has finished.
// All rows must hold as many elements as row 0. A matrix whose rows hold no elements ends with
// no rows. The tasks write disjoint elements of storage made private by detachMatrix, so they
// need neither locks nor barriers; parallelFor's wait finishes from inside a pool task, with a
// busy or one-thread pool, and when the pool cannot start a thread.
template <typename T> QVector<QVector<T>> &transpose_inplace_multiThreaded(QVector<QVector<T>> &M)
{
    const int m = M.size();
    if (m == 0)
        return M;
    const int n = M.at(0).size();
    if (m == 1 && n == 1)
        return M;
    for (int r = 1; r < m; ++r)
        Q_ASSERT(M.at(r).size() == n);
    if (n == 0) {
        M.clear();
        return M;
    }

    if (m < n) {
        for (int i = m; i < n; ++i)
            M.append(QVector<T>(m));
    } else if (m > n) {
        for (int r = 0; r < n; ++r)
            M[r].resize(m);
    }
    FunctionsForMultiThreading::detachMatrix(M);

    // Rows by address: once detached, nothing is shared, so no task copies or moves a vector.
    const int rowsNow = M.size();
    QVector<T *> rows(rowsNow);
    for (int r = 0; r < rowsNow; ++r)
        rows[r] = M[r].data();
    T *const *const R = rows.constData();

    // Square tiles of the square part are exchanged with their mirror tiles, and the tail of a
    // wide or tall matrix is copied tile by tile, so both sides of every exchange stay in cache.
    // The call of tile row t alone writes the pairs (r, c) and (c, r) with r in that tile row
    // and c > r, and column r of the appended or grown rows.
    constexpr int tile = Detail::TransposeTile;
    const int tileRows = (m + tile - 1) / tile;
    Detail::parallelFor(tileRows, [R, m, n](int t) {
        using std::swap;
        const int square = std::min(m, n);
        const int r0 = t * tile;
        const int r1 = std::min(r0 + tile, m);
        const int squareEnd = std::min(r1, square);
        for (int c0 = r0; c0 < square; c0 += tile) {
            const int c1 = std::min(c0 + tile, square);
            for (int r = r0; r < squareEnd; ++r) {
                T *row = R[r];
                for (int c = std::max(c0, r + 1); c < c1; ++c)
                    swap(row[c], R[c][r]);
            }
        }
        // Wide: the tails of the tile's rows become their columns of the appended rows.
        // Tall: the tile's rows from square on become their columns of the first rows.
        const int tailFirst = m < n ? r0 : std::max(r0, square);
        const int tailEnd = m < n ? squareEnd : r1;
        const int columnFirst = m < n ? square : 0;
        for (int c0 = columnFirst; c0 < n && tailFirst < tailEnd; c0 += tile) {
            const int c1 = std::min(c0 + tile, n);
            for (int r = tailFirst; r < tailEnd; ++r) {
                T *row = R[r];
                for (int c = c0; c < c1; ++c)
                    R[c][r] = std::move(row[c]);
            }
        }
    });

    if (m < n) {
        for (int r = 0; r < m; ++r)
            M[r].resize(m);
    } else if (m > n) {
        M.resize(n);
    }
    return M;
}


// Transposes M in place in the calling thread and returns M. Square matrices by exchanges; a
// wide or tall one by growing the missing rows or columns, filling them and cutting the surplus.
template<typename T>
QVector<QVector<T>> &transpose_inplace(QVector<QVector<T>> &M)
{
    using std::swap;
    const int n = M.size();
    if (n == 0)
        return M;
    const int p = M.at(0).size();
    if (n == 1 && p == 1)
        return M;
    if (n == p) {
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                swap(M[i][j], M[j][i]);
    } else if (n < p) {
        for (int i = n; i < p; ++i)
            M.append(QVector<T>(n));
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j)
                swap(M[i][j], M[j][i]);
            for (int j = n; j < p; ++j)
                M[j][i] = std::move(M[i][j]);
            M[i].resize(n);
        }
    } else {
        for (int i = 0; i < p; ++i) {
            for (int j = i + 1; j < p; ++j)
                swap(M[i][j], M[j][i]);
            M[i].resize(n);
        }
        for (int i = p; i < n; ++i)
            for (int j = 0; j < p; ++j)
                M[j][i] = std::move(M[i][j]);
        M.resize(p);
    }
    return M;
}

// The transpose as a new matrix; the argument keeps its values.
template<typename T>
QVector<QVector<T>> transpose(const QVector<QVector<T>> &M)
{
    QVector<QVector<T>> result = M;
    return transpose_inplace(result);
}

// The transpose as a new matrix, filled by contiguous blocks of source rows on the global pool.
template<typename T>
QVector<QVector<T>> transpose_multiThreaded(const QVector<QVector<T>> &M)
{
    const int n = M.size();
    const int p = n ? M.at(0).size() : 0;
    QVector<QVector<T>> result(p, QVector<T>(n));
    if (n == 0 || p == 0)
        return result;
    FunctionsForMultiThreading::detachMatrix(result);
    QVector<T *> rows(p);
    for (int j = 0; j < p; ++j)
        rows[j] = result[j].data();
    T *const *const R = rows.constData();
    const int k = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    const QList<QPair<int, int>> blocks =
            FunctionsForMultiThreading::createIndexBlocksForMultiThreading(n, k);
    Detail::parallelFor(blocks.size(), [&M, R, &blocks](int b) {
        const QPair<int, int> block = blocks.at(b);
        // Tiles of source rows keep the scattered writes of one column within cache.
        constexpr int tile = 32;
        for (int i0 = block.first; i0 < block.second; i0 += tile) {
            const int i1 = std::min(i0 + tile, block.second);
            const int length = M.at(i0).size();
            for (int j0 = 0; j0 < length; j0 += tile) {
                const int j1 = std::min(j0 + tile, length);
                for (int i = i0; i < i1; ++i) {
                    const T *source = M.at(i).constData();
                    for (int j = j0; j < j1; ++j)
                        R[j][i] = source[j];
                }
            }
        }
    });
    return result;
}

// The sample covariance of two centred rows as a pair function: dotProduct(x, y) divided, in
// extended precision, by the length of x minus 1. The symmetric builders below evaluate it, as
// they do VectorOperations::dotProduct itself, several pairs at a time with the same values.
struct CovariancePairFunction
{
    long double operator()(const QVector<double> &x, const QVector<double> &y) const
    {
        return VectorOperations::dotProduct(x, y) / static_cast<long double>(x.size() - 1);
    }
};

namespace Detail {

typedef long double (*DotProductFunction)(const QVector<double> &, const QVector<double> &);

template <typename F> bool isBatchedDotProduct([[maybe_unused]] const F &f)
{
    if constexpr (std::is_same_v<F, CovariancePairFunction>)
        return true;
    else if constexpr (std::is_function_v<F>)
        return &f == &VectorOperations::dotProduct;
    else if constexpr (std::is_same_v<F, DotProductFunction>)
        return f == &VectorOperations::dotProduct;
    else
        return false;
}

template <typename F> constexpr bool dividesByLengthMinusOne()
{
    return std::is_same_v<F, CovariancePairFunction>;
}

// M becomes the matrix of the rows' dot products (divided by p - 1 when asked), every value
// bitwise that of VectorOperations::dotProduct, the pairs interleaved over item chunks; on the
// global pool when multiThreaded, the counter growing by n - i - 1 as row i is done. Returns
// false, leaving M alone, when the rows are empty or of unequal length.
bool symmetricDotProducts(QVector<QVector<double>> &M, bool divideByLengthMinusOne,
    bool multiThreaded, std::atomic<double> *counter);
// The same with every sum divided by divisor.
bool symmetricDotProductsDividedBy(QVector<QVector<double>> &M, long double divisor,
    bool multiThreaded, std::atomic<double> *counter);

} // namespace Detail

// Replaces the n rows of M by the symmetric n × n matrix S[i][j] = S[j][i] = f(row i, row j) of
// the rows as they were on entry. f is called once per pair i <= j, lower row first; the dot
// product and CovariancePairFunction over rows of one length are evaluated in batches instead,
// with the same values.
template<typename F>
QVector<QVector<double>> &createSymmetricMatrix_inplace(QVector<QVector<double>> &M, const F &f)
{
    if (Detail::isBatchedDotProduct(f)
        && Detail::symmetricDotProducts(M, Detail::dividesByLengthMinusOne<F>(), false, nullptr))
        return M;
    const int n = M.size();
    for (int i = 0; i < n; ++i) {
        QVector<double> row(n, 0.0);
        for (int j = 0; j < i; ++j)
            row[j] = M.at(j).at(i);
        for (int j = i; j < n; ++j)
            row[j] = static_cast<double>(f(M.at(i), M.at(j)));
        M[i] = row;
    }
    return M;
}

// The same on a thread pool, with progress: the counter ends at n(n - 1)/2 and may be read from
// another thread meanwhile. Rows start in index order (a row gate) and a finished row is stored
// only while no row evaluates (a read-write lock), so every evaluation sees the rows as on
// entry.
// The batched pair functions read the rows on entry and write a new matrix, so they need no
// chain; their counter grows by a block of rows at a time.
template<typename F>
QVector<QVector<double>> &createSymmetricMatrix_inplace_multiThreaded(QVector<QVector<double>> &M,
                                                                      const F &f,
                                                                      std::atomic<double> &counter)
{
    FunctionsForMultiThreading::detachMatrix(M);
    counter.store(0.0);
    const int n = M.size();
    if (n == 0)
        return M;
    if (Detail::isBatchedDotProduct(f)
        && Detail::symmetricDotProducts(M, Detail::dividesByLengthMinusOne<F>(), true, &counter))
        return M;
    Detail::RowGate gate;
    // A lock the thread sanitizer sees, unlike QReadWriteLock.
    std::shared_mutex lock;
    // Rows are taken in index order by workers that are running, so the gate of the next row
    // is always opened by one of them, whatever number of threads the pool could start.
    Detail::parallelFor(n, [&](int i) {
        Detail::gatedRow(gate, n, [&] {
            gate.waitUntilOpenFor(i);
            std::shared_lock<std::shared_mutex> reading(lock);
            QVector<double> row(n, 0.0);
            const QVector<double> &rowI = M.at(i);
            row[i] = static_cast<double>(f(rowI, rowI));
            if (i + 1 < n) {
                row[i + 1] = static_cast<double>(f(rowI, M.at(i + 1)));
                gate.openFor(i + 1);
            }
            for (int j = i + 2; j < n; ++j)
                row[j] = static_cast<double>(f(rowI, M.at(j)));
            reading.unlock();
            const std::lock_guard<std::shared_mutex> writing(lock);
            M.data()[i] = std::move(row);
            counter.store(counter.load() + (n - i - 1));
        });
    });

    QVector<double> *rows = M.data();
    Detail::parallelFor(n, [rows](int i) {
        double *row = rows[i].data();
        for (int j = 0; j < i; ++j)
            row[j] = rows[j].at(i);
    });
    return M;
}

// Column-major LAPACK array to a rows × columns matrix: element [r][c] = array[r + c·rows].
template<typename T>
QVector<QVector<T>> columnMajorOrderArrayToMatrix(const T *array, int rows, int columns)
{
    QVector<QVector<T>> result;
    if (rows <= 0)
        return result;
    result.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QVector<T> row(std::max(0, columns));
        for (int c = 0; c < columns; ++c)
            row[c] = array[r + static_cast<qsizetype>(c) * rows];
        result.append(row);
    }
    return result;
}


typedef QVector<QVector<double>> Matrix;

// --- Products. One row kernel serves every form: r[j] = M[i][j]·v[i] + r[j] in double for
// i ascending, so the ordered forms give bit-identical results.

// v·M, over the first v.size() rows of M; the length of M's row 0 columns.
QVector<double> rowVector_x_matrix(const QVector<double> &v, const Matrix &M);
QVector<double> &rowVector_x_matrix_inplace(QVector<double> &v, const Matrix &M);
// Scaled rows summed in the order their jobs finish: may differ in the last bits.
QVector<double> rowVector_x_matrix_multiThreaded(const QVector<double> &v, const Matrix &M);
QVector<double> &rowVector_x_matrix_inplace_multiThreaded(QVector<double> &v, const Matrix &M);
// M·v: one dotProduct per row.
QVector<double> matrix_x_columnVector(const Matrix &M, const QVector<double> &v);
QVector<double> matrix_x_columnVector_multiThreaded(const Matrix &M, const QVector<double> &v);
QVector<double> &matrix_x_columnVector_inplace(const Matrix &M, QVector<double> &v);
QVector<double> &matrix_x_columnVector_inplace_multiThreaded(const Matrix &M, QVector<double> &v);
// A·B, row i of the result being rowVector_x_matrix(A[i], B).
Matrix matrix1_x_matrix2(const Matrix &A, const Matrix &B);
Matrix matrix1_x_matrix2_multiThreaded(const Matrix &A, const Matrix &B);
Matrix &matrix1_x_matrix2_inplace(Matrix &A, const Matrix &B);
Matrix &matrix1_x_matrix2_inplace_multiThreaded(Matrix &A, const Matrix &B);
// The most a thread keeps after its first product with a B of that many columns, in bytes: a
// sum shallower than a slice keeps less.
quint64 productBufferBytes(int columns);

// The product rows of A[first, last) with B into out[first, last), by the row kernel in blocks.
void rowsTimesMatrix(const QVector<double> *A, int first, int last, const Matrix &B,
                     QVector<double> *out);

// Zᵀ·E of the n × m rows Z and an n × k matrix E, m × k, without a transposed copy of Z:
// element (t, c) adds Z[v][t]·E[v][c] for v ascending from +0.0, each term fused with its
// product, the row kernel's order for row t of Zᵀ; the same bits whatever the blocks, threads
// and kernel width. E is read `block` columns at a time (at least one tile): eRows(v0, v1,
// first, count, out) writes E[v][first .. first + count) for v in [v0, v1) into out, row after
// row, and is called from pool threads; so E need never be held whole.
using MatrixRowsOfColumns
    = std::function<void(int v0, int v1, int first, int count, double *out)>;
Matrix transposedRows_x_matrix_multiThreaded(const Matrix &Z, int k,
    const MatrixRowsOfColumns &eRows, int block = std::numeric_limits<int>::max());
Matrix transposedRows_x_matrix_multiThreaded(const Matrix &Z, const Matrix &E,
    int block = std::numeric_limits<int>::max());

// M·diag(s)·Mᵀ, n × n, exactly symmetric: S[i][j] = dotProduct(M[i]·s, M[j]) for j >= i.
Matrix matrix_x_diagonalizedScalars_x_matrixTranspose(const Matrix &M, const QVector<double> &s);
Matrix matrix_x_diagonalizedScalars_x_matrixTranspose_multiThreaded(const Matrix &M,
                                                                    const QVector<double> &s);
Matrix &matrix_x_diagonalizedScalars_x_matrixTranspose_inplace(Matrix &M,
                                                               const QVector<double> &s);
Matrix &matrix_x_diagonalizedScalars_x_matrixTranspose_inplace_multiThreaded(
        Matrix &M, const QVector<double> &s);

// --- Householder tridiagonalisation of a symmetric A (lower triangle read). On return A holds
// Q, d the diagonal and e the sub-diagonal (e[0] = 0, e[i] = T[i][i-1]). The counter grows with
// the inner-loop work and is written by the calling thread only; other threads may read it.
void tred2(Matrix &A, QVector<double> &d, QVector<double> &e, std::atomic<double> &counter);
void tred2(Matrix &A, QVector<double> &d, QVector<double> &e);
// Double precision, inner loops on the global pool; A's rows must share no storage.
void tred2_multiThreaded(Matrix &A, QVector<double> &d, QVector<double> &e,
                         std::atomic<double> &counter);
// The same, asking stopRequested once a panel of rows: when it answers true the reduction ends
// at once and leaves A, d and e unfinished, for a caller that discards them.
void tred2_multiThreaded(Matrix &A, QVector<double> &d, QVector<double> &e,
    std::atomic<double> &counter, const std::function<bool()> &stopRequested);
void tred2_multiThreaded(Matrix &A, QVector<double> &d, QVector<double> &e);

// --- Eigen-decomposition. The k largest eigenpairs of the tridiagonal (d, e) by LAPACK dstegr,
// largest first; Q (n × n from tred2) becomes the n × k eigenvectors as columns. d and e are
// consumed. Returns LAPACK's INFO; a k outside 1 .. n (k = n = 0 aside) returns -8 at once,
// with eigenvalues empty and Q unchanged.
int eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix(QVector<double> &d, QVector<double> &e,
                                                      int k, QVector<double> &eigenvalues,
                                                      Matrix &Q);
// All eigenpairs of a symmetric A: A becomes the eigenvectors as columns, largest first.
int eigenSym(Matrix &A, QVector<double> &eigenvalues);
int eigenSym_multiThreaded(Matrix &A, QVector<double> &eigenvalues);

namespace Detail {
// The vector widths of the product, tridiagonalisation and component-score kernels. All give
// the same bits; they run at the widest the processor has unless useKernel chose another, and
// the tests run every one the processor can execute, since machines differ.
enum class KernelWidth { Avx512, Avx2, Portable };
KernelWidth kernelWidth();
// The widths of this processor, the widest first: "avx512", "avx2" and, always last,
// "portable", whose lanes fuse through std::fma.
int kernelCount();
const char *kernelName(int index);
// Later kernels run at width `index`; returns the index in use before.
int useKernel(int index);
// C[q][j] += (add) or -= Σ_t L[q][t0 + t]·R[t][j], t < K, for q < rows and j < width: the tiles
// of the tridiagonalisation at the width in use, R packed as they take it.
void tridiagonalTileProduct(bool add, double *const *C, int rows, int width,
    const double *const *L, int t0, const double *const *R, int K);
} // namespace Detail

// --- SVD and friends.
// A = U·diag(S)·VT by LAPACK dgesdd (thin: U m × k, VT k × n, k = min(m, n)). Returns INFO;
// on failure U and VT keep their contents.
int singularValueDecomposition(const Matrix &A, Matrix &U, QVector<double> &S, Matrix &VT);
// M becomes the left singular vectors of its singular values above max(S)·(k·2.2e-16).
// info, when given, receives the decomposition's INFO (0 on success).
Matrix &orthogonalizeMatrix_inplace(Matrix &M, int *info = nullptr);
// M becomes V·diag(λ^p)·Vᵀ from its eigen-decomposition; info as above.
Matrix &mPower_inplace(Matrix &M, const double &p, int *info = nullptr);
Matrix &mPower_inplace_multiThreaded(Matrix &M, const double &p, int *info = nullptr);
// Every element uniform in [lower, upper], from a clock-seeded generator.
Matrix &fillMatrixWithRandomNumbersFromUniformRealDistribution(Matrix &M, const double &lower,
                                                               const double &upper);
// The same from a generator seeded with seed, for callers that draw several matrices at once.
Matrix &fillMatrixWithRandomNumbersFromUniformRealDistribution(Matrix &M, const double &lower,
                                                               const double &upper,
                                                               std::uint32_t seed);
// Rows restricted to the listed columns, in list order (indexes may repeat).
Matrix subMatrixBasedOnColumnIndexes(const Matrix &M, QList<int> indexes);
QVector<double> columnVector(const Matrix &M, int j);

// --- Element-wise templates: ordered maps over the rows of the global pool, results in row
// order.

namespace Detail {

// result[i] = rowFunction(i) for i in [0, rows), rows in order, computed over the global pool.
template<typename RowFunction>
Matrix mapRowsOrdered(int rows, const RowFunction &rowFunction)
{
    Matrix result(rows);
    QVector<double> *out = result.data();
    parallelFor(rows, [out, &rowFunction](int i) { out[i] = rowFunction(i); });
    return result;
}

template<typename F>
QVector<double> applied(const QVector<double> &row, const F &f)
{
    QVector<double> result(row.size());
    double *out = result.data();
    const double *in = row.constData();
    for (int j = 0; j < row.size(); ++j)
        out[j] = f(in[j]);
    return result;
}

} // namespace Detail

// R[i][j] = f(M[i][j])
template<typename F>
Matrix applyFunctor_elementWise_multiThreaded(const Matrix &M, const F &f)
{
    return Detail::mapRowsOrdered(M.size(), [&](int i) { return Detail::applied(M.at(i), f); });
}

// R[i][j] = f(M1[i][j], M2[i][j]) over the columns of M1's row i.
template<typename F>
Matrix applyFunctor_elementWise_multiThreaded(const Matrix &M1, const Matrix &M2, const F &f)
{
    return Detail::mapRowsOrdered(M1.size(), [&](int i) {
        const QVector<double> &a = M1.at(i);
        const double *b = M2.at(i).constData();
        QVector<double> row(a.size());
        for (int j = 0; j < a.size(); ++j)
            row[j] = f(a.at(j), b[j]);
        return row;
    });
}

// R[i][j] = f(M[i][j], v[j])
template<typename F>
Matrix applyFunctor_elementWise_multiThreaded_horizontal(const Matrix &M, const QVector<double> &v,
                                                         const F &f)
{
    return Detail::mapRowsOrdered(M.size(), [&](int i) {
        const QVector<double> &a = M.at(i);
        QVector<double> row(a.size());
        for (int j = 0; j < a.size(); ++j)
            row[j] = f(a.at(j), v.at(j));
        return row;
    });
}

// M[i][j] := f(M[i][j], v[j]) in place.
template<typename F>
Matrix &applyFunctor_elementWise_inplace_multiThreaded_horizontal(Matrix &M,
                                                                  const QVector<double> &v,
                                                                  const F &f)
{
    FunctionsForMultiThreading::detachMatrix(M);
    QVector<double> *rows = M.data();
    Detail::parallelFor(M.size(), [rows, &v, &f](int i) {
        double *data = rows[i].data();
        for (int j = 0; j < rows[i].size(); ++j)
            data[j] = f(data[j], v.at(j));
    });
    return M;
}

// R[i][j] = f(M[i][j], v[i])
template<typename F>
Matrix applyFunctor_elementWise_multiThreaded_vertical(const Matrix &M, const QVector<double> &v,
                                                       const F &f)
{
    return Detail::mapRowsOrdered(M.size(), [&](int i) {
        const double vi = v.at(i);
        return Detail::applied(M.at(i), [&f, vi](double x) { return f(x, vi); });
    });
}

// M1[i][j] := f(M1[i][j], M2[i][j]) in place; the caller detaches M1 first
// (FunctionsForMultiThreading::detachMatrix), so the rows are written without copying.
template<typename F>
Matrix &applyFunctor_elementWise_inplace_multiThreaded(Matrix &M1, const Matrix &M2, const F &f)
{
    QVector<double> *rows = M1.data();
    Detail::parallelFor(M1.size(), [rows, &M2, &f](int i) {
        double *data = rows[i].data();
        const double *b = M2.at(i).constData();
        for (int j = 0; j < rows[i].size(); ++j)
            data[j] = f(data[j], b[j]);
    });
    return M1;
}

// R[i][j] = f((M1·M2)[i][j])
template<typename F>
Matrix matrix1_x_matrix2_applyFunctorOnResultingMatrixElementWise_multiThreaded(const Matrix &M1,
                                                                                const Matrix &M2,
                                                                                const F &f)
{
    return Detail::mapRowsOrdered(M1.size(), [&](int i) {
        QVector<double> row = rowVector_x_matrix(M1.at(i), M2);
        double *data = row.data();
        for (int j = 0; j < row.size(); ++j)
            data[j] = f(data[j]);
        return row;
    });
}

// f(M1)·M2: f on every element of a row of M1 before the row is multiplied by M2.
template<typename F>
Matrix matrix1_x_matrix2_applyFunctorToMatrix1ElementWise_multiThreaded(const F &f,
                                                                        const Matrix &M1,
                                                                        const Matrix &M2)
{
    return Detail::mapRowsOrdered(M1.size(), [&](int i) {
        return rowVector_x_matrix(Detail::applied(M1.at(i), f), M2);
    });
}

// R[i][j] = f2((f1(M1)·M2)[i][j])
template<typename F1, typename F2>
Matrix matrix1_x_matrix2_applyFunctor1ToMatrix1ElementWise_applyFunctor2OnResultingMatrixElementWise_multiThreaded(
        const F1 &f1, const Matrix &M1, const Matrix &M2, const F2 &f2)
{
    return Detail::mapRowsOrdered(M1.size(), [&](int i) {
        QVector<double> row = rowVector_x_matrix(Detail::applied(M1.at(i), f1), M2);
        double *data = row.data();
        for (int j = 0; j < row.size(); ++j)
            data[j] = f2(data[j]);
        return row;
    });
}

} // namespace MatrixOperations

#endif // MATRIXOPERATIONS_H
