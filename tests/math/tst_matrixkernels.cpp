/*
 * Checks matrix kernels against plain reference loops and hand-worked results, mostly bit for bit.
 * Random matrices from fixed seeds go through the single-threaded, multithreaded and in-place
 * forms, and each outcome is compared with a reference built in the defining order of operations.
 * Slots ending in _data supply shapes, thread counts and kernel indices, and the slot of the same
 * name runs once per row. The size of the global thread pool is shared state, so a slot that
 * changes it puts the old value back at its end. A last group of checks runs the multithreaded
 * kernels with a starved or nested pool and demands that they return in time.
 */
#include "finisheswithin.h"
#include "functionsformultithreading.h"
#include "hangguard.h"
#include "kernelwidths.h"
#include "matrixoperations.h"
#include "vectoroperations.h"

#include <QSharedPointer>
#include <QtConcurrent>
#include <QtTest>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>

using MatrixOperations::Matrix;

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Limits the global thread pool for one scope. The limit belongs to the whole process, so the
// destructor puts back the count found on entry; this also happens when a failed QVERIFY returns
// early from the slot. Nested objects unwind in reverse order, which leaves the outermost saved
// value in force.
class PoolSize
{
public:
    explicit PoolSize(int size) : d_saved(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(size);
    }
    ~PoolSize()
    {
        QThreadPool::globalInstance()->setMaxThreadCount(d_saved);
    }

private:
    int d_saved;
};

// Compares the bytes of the doubles, so +0.0 and -0.0 differ, while a NaN equals another NaN of
// the same bits; operator== would decide both cases the other way. Empty vectors are settled
// before memcmp, so that it never gets the data pointer of an empty vector.
bool bitwiseEqual(const QVector<double> &a, const QVector<double> &b)
{
    return a.size() == b.size()
            && (a.isEmpty() || std::memcmp(a.constData(), b.constData(), a.size() * sizeof(double)) == 0);
}

// Row lengths are compared by the vector overload, so matrices with rows of unequal length are
// handled as well.
bool bitwiseEqual(const Matrix &a, const Matrix &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (!bitwiseEqual(a.at(i), b.at(i)))
            return false;
    return true;
}

// Mixed magnitudes and signs, so that any change in the order of operations shows in the bits.
Matrix randomMatrix(int rows, int columns, unsigned seed)
{
    // The generator depends on the seed alone, so equal arguments rebuild the same matrix within a
    // run. diagonalProduct uses this to show that its input was left unchanged.
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    // Both bounds are included, so the factors run from 1e-8 to 1e8, and sums of such terms lose
    // low bits differently when they are regrouped.
    std::uniform_int_distribution<int> exponent(-8, 8);
    Matrix m(rows, QVector<double>(columns));
    for (auto &row : m)
        for (double &v : row)
            v = mantissa(engine) * std::pow(10.0, exponent(engine));
    return m;
}

// The product in the defining order: r[j] = B[i][j]·a[i] + r[j], i ascending, each term the
// exact product-sum rounded once (std::fma).
Matrix naiveProduct(const Matrix &A, const Matrix &B)
{
    // The width comes from the first row of B, whose rows must all be at least that long. With an
    // empty B the width is 0 and the inner loop never reads B.
    const int q = B.isEmpty() ? 0 : B.at(0).size();
    Matrix R;
    for (const QVector<double> &a : A) {
        QVector<double> r(q, 0.0);
        // The length of each row of A bounds the sum, so a shorter row uses only the leading rows
        // of B. A row may not be longer than B has rows.
        for (int i = 0; i < a.size(); ++i)
            for (int j = 0; j < q; ++j)
                r[j] = std::fma(B[i][j], a[i], r[j]);
        R.append(r);
    }
    return R;
}

// Gives p rows of n values. A matrix with rows but no columns becomes one without rows: 3x0 yields
// an empty result, so the 3 cannot be recovered from it.
template<typename T>
QVector<QVector<T>> naiveTranspose(const QVector<QVector<T>> &M)
{
    const int n = M.size();
    const int p = n ? M.at(0).size() : 0;
    QVector<QVector<T>> R(n ? p : 0, QVector<T>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j)
            R[j][i] = M[i][j];
    return R;
}

// An element type with two members of different types. The comparison operator is needed because
// the transposed matrices are compared with ==, which compares element by element.
struct Record
{
    int id = 0;
    double score = 0.0;
    bool operator==(const Record &other) const
    {
        return id == other.id && score == other.score;
    }
};

// Held only through QSharedPointer, whose == compares addresses. A transpose therefore has to
// carry over the very same pointers; new objects with equal values would not pass.
struct Probe
{
    int value = 0;
};

// The general template has no body, so each element type needs its own specialization, and using a
// type without one fails when linking.
template<typename T>
T element(int i, int j);
template<>
double element<double>(int i, int j)
{
    // Values are distinct as long as j stays below 100, and the widest shape has 70 columns: (2,
    // 3) gives 203.5 while (3, 2) gives 302.5.
    return i * 100.0 + j + 0.5;
}
template<>
QString element<QString>(int i, int j)
{
    return QStringLiteral("%1:%2").arg(i).arg(j);
}
template<>
bool element<bool>(int i, int j)
{
    // 7i + 3j has the parity of i + j, so this is a chessboard pattern: (0, 0) is true, (0, 1)
    // gives 3 and is false, (1, 1) gives 10 and is true.
    return (i * 7 + j * 3) % 2 == 0;
}
template<>
Record element<Record>(int i, int j)
{
    return Record { i, j * 0.25 };
}
template<>
QSharedPointer<Probe> element<QSharedPointer<Probe>>(int i, int j)
{
    // Each call makes a new object, so calling twice with the same indices gives unequal pointers.
    // Expected results must therefore be derived from the filled matrix and not by filling a
    // second one.
    return QSharedPointer<Probe>(new Probe { i * 10 + j });
}

template<typename T>
QVector<QVector<T>> filled(int n, int p)
{
    QVector<QVector<T>> m(n, QVector<T>(p));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j)
            m[i][j] = element<T>(i, j);
    return m;
}

// Runs the four transpose forms on one filled matrix and compares each with naiveTranspose.
// Because of the short-circuit &&, the first failure skips the remaining forms, and the caller
// only learns that one of them failed.
template<typename T>
bool checkAllTransposes(int n, int p)
{
    const QVector<QVector<T>> original = filled<T>(n, p);
    const QVector<QVector<T>> expected = naiveTranspose(original);
    // A copy in storage of its own, to see that the shared original keeps its values.
    std::vector<T> snapshot;
    for (const auto &row : original)
        snapshot.insert(snapshot.end(), row.begin(), row.end());
    bool ok = MatrixOperations::transpose(original) == expected
            && MatrixOperations::transpose_multiThreaded(original) == expected;
    QVector<QVector<T>> a = original; // shares storage with original
    // The left operand runs the transpose and checks that the returned reference is the argument
    // itself; only then is a compared. Swapping the two operands would compare the untransposed
    // matrix.
    ok = ok && &MatrixOperations::transpose_inplace(a) == &a && a == expected;
    QVector<QVector<T>> b = original;
    ok = ok && &MatrixOperations::transpose_inplace_multiThreaded(b) == &b && b == expected;
    std::vector<T> after;
    for (const auto &row : original)
        after.insert(after.end(), row.begin(), row.end());
    // The size check matters for shapes without columns, where both snapshots are empty and would
    // match whatever happened to the rows.
    return ok && after == snapshot && original.size() == n;
}

// Deliberately not symmetric: swapping the arguments changes the result unless the first values
// are equal. With -3 and -2 it gives -3 + 4 = 1, and swapped -2 + 6 = 4, so a builder that passes
// the rows in the wrong order is noticed.
long double firstDifference(const QVector<double> &a, const QVector<double> &b)
{
    return static_cast<long double>(a.at(0)) - 2.0L * b.at(0);
}
} // namespace

class TestMatrixKernels : public QObject
{
    Q_OBJECT

private slots:
    void transposes_data();
    void transposes();
    void symmetricBuilder();
    void symmetricBuilderFormsAgree_data();
    void symmetricBuilderFormsAgree();
    void symmetricBuilderSeesRowsAsOnEntry();
    void batchedDotProducts_data();
    void batchedDotProducts();
    void vectorProducts();
    void kernelsOfThisProcessor();
    void matrixProducts_data();
    void matrixProducts();
    void productShapes();
    void productsFuse_data();
    void productsFuse();
    void productBlockBoundaries_data();
    void productBlockBoundaries();
    void scoresAreFusedSumsInEveryBlock_data();
    void scoresAreFusedSumsInEveryBlock();
    void diagonalProduct_data();
    void diagonalProduct();
    void diagonalProductValues();
    void elementWise();
    void noHang_data();
    void noHang();
};

void TestMatrixKernels::transposes_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("threads");
    // Includes no rows at all, rows without columns, a single row, a single column, both
    // orientations of 2x3, and one larger shape. With 7 threads the small shapes have fewer rows
    // than there are threads.
    const QList<QPair<int, int>> shapes { { 0, 0 }, { 1, 1 }, { 1, 4 }, { 4, 1 }, { 2, 3 },
                                          { 3, 2 }, { 5, 5 }, { 3, 0 }, { 40, 70 } };
    for (const auto &shape : shapes)
        for (int threads : { 1, 2, 3, 7 })
            QTest::addRow("%dx%d, %d threads", shape.first, shape.second, threads)
                    << shape.first << shape.second << threads;
}

void TestMatrixKernels::transposes()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, threads);
    PoolSize pool(threads);
    QVERIFY(checkAllTransposes<double>(rows, columns));
    QVERIFY(checkAllTransposes<QString>(rows, columns));
    QVERIFY(checkAllTransposes<bool>(rows, columns));
    QVERIFY(checkAllTransposes<Record>(rows, columns));
    QVERIFY(checkAllTransposes<QSharedPointer<Probe>>(rows, columns));
    // Here the rows are default-constructed. The result must have no rows, not as many empty rows
    // as before.
    if (rows > 0 && columns == 0) {
        QVector<QVector<double>> m(rows);
        QVERIFY(MatrixOperations::transpose_inplace(m).isEmpty());
    }
}

void TestMatrixKernels::symmetricBuilder()
{
    // [1,2]·[1,2] = 5, [1,2]·[3,4] = 11, [3,4]·[3,4] = 25
    Matrix m { { 1, 2 }, { 3, 4 } };
    const Matrix expected { { 5, 11 }, { 11, 25 } };
    // Copied before m is overwritten further down, so both forms start from the same rows.
    Matrix single = m;
    QVERIFY(MatrixOperations::createSymmetricMatrix_inplace(single, VectorOperations::dotProduct)
            == expected);
    // Starts from a value that no finished run leaves behind. Two rows have 2·1/2 = 1 pair off the
    // diagonal, so the builder must set the counter itself: adding that pair to -1 would end at 0.
    std::atomic<double> counter { -1.0 };
    QVERIFY(&MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
                    m, VectorOperations::dotProduct, counter)
            == &m);
    QVERIFY(m == expected);
    QCOMPARE(counter.load(), 1.0);

    // A pair function that is not symmetric: S[i][j] = S[j][i] = f(row i, row j), i <= j.
    Matrix rows;
    // The rows hold -3, -2, 1, 6, 13 and so on, all different, so no two distinct rows give the
    // same value when their order is swapped.
    for (int i = 0; i < 17; ++i)
        rows.append(QVector<double> { double(i * i) - 3.0 });
    Matrix a = rows;
    Matrix b = rows;
    MatrixOperations::createSymmetricMatrix_inplace(a, firstDifference);
    // The counter still holds 1 from the previous build. The expected 17·16/2 = 136 shows that
    // each run counts afresh.
    MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(b, firstDifference, counter);
    QCOMPARE(counter.load(), 17.0 * 16.0 / 2.0);
    for (int i = 0; i < 17; ++i)
        for (int j = i; j < 17; ++j) {
            // The pair function returns long double but the matrix stores double, so the reference
            // is narrowed in the same way before it is compared.
            const double f = static_cast<double>(firstDifference(rows[i], rows[j]));
            QCOMPARE(a[i][j], f);
            QCOMPARE(a[j][i], f);
            QCOMPARE(b[i][j], f);
            QCOMPARE(b[j][i], f);
        }

    // With no rows there are no pairs, and the counter must still be set back from 136 to 0.
    Matrix empty;
    MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(empty, firstDifference, counter);
    QVERIFY(empty.isEmpty());
    QCOMPARE(counter.load(), 0.0);
}

void TestMatrixKernels::symmetricBuilderFormsAgree_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("threads");
    // Covers no row, one row without off-diagonal pairs, one pair, and 17 rows, with pools both
    // smaller and larger than the number of rows.
    for (int n : { 0, 1, 2, 17 })
        for (int threads : { 1, 2, 5, 16 })
            QTest::addRow("n %d, %d threads", n, threads) << n << threads;
}

void TestMatrixKernels::symmetricBuilderFormsAgree()
{
    QFETCH(int, n);
    QFETCH(int, threads);
    PoolSize pool(threads);
    const Matrix input = randomMatrix(n, 9, 11u + n);
    Matrix single = input;
    Matrix multi = input;
    MatrixOperations::createSymmetricMatrix_inplace(single, VectorOperations::dotProduct);
    std::atomic<double> counter { 0.0 };
    // The same dot product is passed here inside a std::function and above as a plain function.
    // The kind of callable must not change a single bit of the result.
    MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
            multi, std::function<long double(const QVector<double> &, const QVector<double> &)>(
                           VectorOperations::dotProduct),
            counter);
    QVERIFY(bitwiseEqual(single, multi));
    // Counts the pairs above the diagonal: 0 for n = 0 and n = 1, 1 for n = 2 and 136 for n = 17.
    // The product n(n - 1) is even, so the division is exact.
    QCOMPARE(counter.load(), n * (n - 1) / 2.0);
    // The rows enter with 9 values each and must leave with n, because the matrix is replaced by
    // its n x n table.
    QCOMPARE(multi.size(), n);
    for (const auto &row : multi)
        QCOMPARE(row.size(), n);
}

// Checks that the pair function gets the rows as they were on entry, although the same matrix
// receives the results. Input rows have 5 values and result rows 23, so the length alone tells
// whether a row was already replaced.
void TestMatrixKernels::symmetricBuilderSeesRowsAsOnEntry()
{
    PoolSize pool(4);
    const int n = 23;
    const int p = 5;
    const Matrix input = randomMatrix(n, p, 5u);
    // Atomic because the multithreaded builder may call the lambda from several threads at once.
    std::atomic<int> calls { 0 };
    std::atomic<bool> replacedRowSeen { false };
    auto f = [&](const QVector<double> &a, const QVector<double> &b) {
        ++calls;
        if (a.size() != p || b.size() != p)
            replacedRowSeen = true;
        return VectorOperations::dotProduct(a, b);
    };
    Matrix m = input;
    std::atomic<double> counter { 0.0 };
    MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(m, f, counter);
    // Each pair with i <= j is evaluated exactly once, diagonal included: 23·24/2 = 276 calls. The
    // mirrored half must be copied, not computed again.
    QCOMPARE(calls.load(), n * (n + 1) / 2);
    QVERIFY(!replacedRowSeen);
    // Only the call count is reset. The flag was just verified to be false, so it can serve the
    // second run as it is.
    calls = 0;
    Matrix single = input;
    MatrixOperations::createSymmetricMatrix_inplace(single, f);
    QCOMPARE(calls.load(), n * (n + 1) / 2);
    QVERIFY(!replacedRowSeen);
    QVERIFY(bitwiseEqual(single, m));
}

void TestMatrixKernels::batchedDotProducts_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("threads");
    // Row counts around the pairs interleaved per pass, and past two tiles of later rows;
    // lengths around the item chunk; p = 1 divides the covariance by zero.
    for (int n : { 1, 8, 15, 130 })
        for (int p : { 1, 257, 600 })
            for (int threads : { 1, 3 })
                QTest::addRow("n %d, p %d, %d threads", n, p, threads) << n << p << threads;
}

void TestMatrixKernels::batchedDotProducts()
{
    QFETCH(int, n);
    QFETCH(int, p);
    QFETCH(int, threads);
    PoolSize pool(threads);
    const Matrix input = randomMatrix(n, p, 41u + n + p);
    // The defining sum: double products added for t ascending to a long double.
    auto dot = [](const QVector<double> &x, const QVector<double> &y) {
        long double sum = 0.0L;
        for (int t = 0; t < x.size(); ++t) {
            // The product is rounded to double before it enters the long double sum. Multiplying
            // in extended precision would keep more bits and could change the result.
            const double product = x[t] * y[t];
            sum += product;
        }
        return sum;
    };
    Matrix gram(n, QVector<double>(n));
    Matrix covariance(n, QVector<double>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // The lower row index always comes first, so both halves of the table hold the same
            // value.
            const long double d = i <= j ? dot(input[i], input[j]) : dot(input[j], input[i]);
            gram[i][j] = static_cast<double>(d);
            // Divides in long double and rounds to double once; dividing the entry already stored
            // in gram would round twice. With p = 1 the divisor is 0, so a nonzero square on the
            // diagonal becomes infinity, and the kernel must give the same bits.
            covariance[i][j] = static_cast<double>(d / static_cast<long double>(p - 1));
        }
    std::atomic<double> counter { 0.0 };
    Matrix a = input;
    MatrixOperations::createSymmetricMatrix_inplace(a, VectorOperations::dotProduct);
    QVERIFY(bitwiseEqual(a, gram));
    Matrix b = input;
    MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
        b, VectorOperations::dotProduct, counter);
    QVERIFY(bitwiseEqual(b, gram));
    QCOMPARE(counter.load(), n * (n - 1) / 2.0);
    Matrix c = input;
    // Shares storage with c. The builder must detach c before writing, or the later comparison of
    // this copy with the input fails.
    const Matrix shared = c;
    MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
        c, MatrixOperations::CovariancePairFunction(), counter);
    QVERIFY(bitwiseEqual(c, covariance));
    QVERIFY(bitwiseEqual(shared, input));
    QCOMPARE(counter.load(), n * (n - 1) / 2.0);
    Matrix d = input;
    MatrixOperations::createSymmetricMatrix_inplace(d, MatrixOperations::CovariancePairFunction());
    QVERIFY(bitwiseEqual(d, covariance));
    // Rows of unequal length take the pair-by-pair path: the dot product runs over the lower row.
    if (n > 1 && p > 1) {
        Matrix ragged = input;
        // Only row 0 is shortened, and as the lowest index it is always the first argument. The
        // sum runs over the first argument's length, so it never reads past the end of the second.
        // The guard on p leaves at least one value in the row.
        ragged[0].resize(p - 1);
        Matrix expected(n, QVector<double>(n));
        for (int i = 0; i < n; ++i)
            for (int j = i; j < n; ++j)
                expected[i][j] = expected[j][i] = static_cast<double>(dot(ragged[i], ragged[j]));
        MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
            ragged, VectorOperations::dotProduct, counter);
        QVERIFY(bitwiseEqual(ragged, expected));
    }
}

void TestMatrixKernels::vectorProducts()
{
    using namespace MatrixOperations;
    const Matrix M { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } };
    // Hand results.
    const QVector<double> zeros { 0, 0, 0 };
    // An empty vector uses no row of M, yet the result keeps the width of M and holds +0.0 in each
    // place.
    QVERIFY(bitwiseEqual(rowVector_x_matrix(QVector<double>(), M), zeros));
    QVERIFY(bitwiseEqual(rowVector_x_matrix_multiThreaded(QVector<double>(), M), zeros));
    QVERIFY(bitwiseEqual(rowVector_x_matrix(QVector<double> { 2 }, Matrix { { 1, -3 } }),
                         QVector<double> { 2, -6 }));
    // Shorter vector: leading rows only. (1, 1)·M = (5, 7, 9)
    const QVector<double> leading { 5, 7, 9 };
    QVERIFY(bitwiseEqual(rowVector_x_matrix(QVector<double> { 1, 1 }, M), leading));
    QVERIFY(bitwiseEqual(rowVector_x_matrix_multiThreaded(QVector<double> { 1, 1 }, M), leading));
    QVector<double> v { 1, 1 };
    // The vector changes length in place, from 2 values to the 3 columns of M, and the returned
    // reference must still be v.
    QVERIFY(&rowVector_x_matrix_inplace(v, M) == &v && bitwiseEqual(v, leading));
    v = { 1, 1 };
    QVERIFY(&rowVector_x_matrix_inplace_multiThreaded(v, M) == &v && bitwiseEqual(v, leading));

    // M·v of 3 × 2 and a 2-vector: (1·1+2·2, 3+8, 5+12)
    const Matrix tall { { 1, 2 }, { 3, 4 }, { 5, 6 } };
    const QVector<double> mv { 5, 11, 17 };
    QVERIFY(bitwiseEqual(matrix_x_columnVector(tall, QVector<double> { 1, 2 }), mv));
    QVERIFY(bitwiseEqual(matrix_x_columnVector_multiThreaded(tall, QVector<double> { 1, 2 }), mv));
    QVector<double> w { 1, 2 };
    QVERIFY(&matrix_x_columnVector_inplace(tall, w) == &w && bitwiseEqual(w, mv));
    w = { 1, 2 };
    QVERIFY(&matrix_x_columnVector_inplace_multiThreaded(tall, w) == &w && bitwiseEqual(w, mv));
    // All rows empty: the dot product of an empty row is NaN.
    const QVector<double> nans = matrix_x_columnVector(Matrix(3), QVector<double> { 1 });
    // NaN is tested with isnan, since it never compares equal and a comparison of bits would also
    // demand one particular NaN.
    QCOMPARE(nans.size(), 3);
    for (double x : nans)
        QVERIFY(std::isnan(x));
    QVERIFY(std::isnan(matrix_x_columnVector_multiThreaded(Matrix(2), QVector<double> { 1 }).at(1)));

    // The reduced form against the naive product, 1e-12 relative.
    const Matrix big = randomMatrix(53, 41, 3u);
    const QVector<double> x = randomMatrix(1, 53, 4u).at(0);
    // Wrapping x as the single row of a 1 x 53 matrix lets the matrix reference serve for the
    // vector product.
    const QVector<double> exact = naiveProduct(Matrix { x }, big).at(0);
    QVERIFY(bitwiseEqual(rowVector_x_matrix(x, big), exact));
    const QVector<double> reduced = rowVector_x_matrix_multiThreaded(x, big);
    QCOMPARE(reduced.size(), exact.size());
    // The tolerance is scaled by the largest single term and not by the result: terms of opposite
    // sign can cancel to a sum far smaller than the rounding errors of its parts.
    double scale = 0.0;
    for (int i = 0; i < 53; ++i)
        for (int j = 0; j < 41; ++j)
            scale = std::max(scale, std::fabs(x[i] * big[i][j]));
    for (int j = 0; j < exact.size(); ++j)
        QVERIFY(std::fabs(reduced[j] - exact[j]) <= 1e-12 * scale);
}

// Every width the processor runs is listed, so that the tests below run each of them.
void TestMatrixKernels::kernelsOfThisProcessor()
{
    using namespace MatrixOperations::Detail;
    QByteArrayList expected;
    // Fills in the processor features that the __builtin_cpu_supports calls below read.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        expected << "avx512";
    // AVX2 alone is not enough: the products are fused, so the processor must offer the FMA
    // instructions as well.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        expected << "avx2";
    // Expected on every processor and last in order. The list runs from widest to narrowest, so
    // its first entry names the width that should be in use.
    expected << "portable";
    QByteArrayList names;
    for (int k = 0; k < kernelCount(); ++k)
        names << kernelName(k);
    QCOMPARE(names, expected);
    QCOMPARE(kernelWidth(), expected.first() == "avx512" ? KernelWidth::Avx512
            : expected.first() == "avx2"                 ? KernelWidth::Avx2
                                                         : KernelWidth::Portable);
}

void TestMatrixKernels::matrixProducts_data()
{
    QTest::addColumn<int>("kernel");
    QTest::addColumn<int>("threads");
    // The kernel indices come from the running processor, so the number of rows differs between
    // machines and no row asks for a width that cannot run.
    for (int kernel = 0; kernel < MatrixOperations::Detail::kernelCount(); ++kernel)
        for (int threads : { 1, 2, 3, 8 })
            QTest::addRow("%s, %d threads", MatrixOperations::Detail::kernelName(kernel), threads)
                << kernel << threads;
}

void TestMatrixKernels::matrixProducts()
{
    QFETCH(int, kernel);
    QFETCH(int, threads);
    // This and the pool object are named locals so that they live until the slot returns; as
    // unnamed temporaries they would be destroyed at the end of their own statement.
    KernelWidthInUse width(kernel);
    PoolSize pool(threads);
    using namespace MatrixOperations;
    // The sizes 37, 53 and 41 all differ, so a mix-up of rows, inner length and columns cannot go
    // unnoticed.
    const Matrix A = randomMatrix(37, 53, 1u);
    const Matrix B = randomMatrix(53, 41, 2u);
    const Matrix expected = naiveProduct(A, B);
    QVERIFY(bitwiseEqual(matrix1_x_matrix2(A, B), expected));
    QVERIFY(bitwiseEqual(matrix1_x_matrix2_multiThreaded(A, B), expected));
    Matrix a = A;
    const Matrix copy = a;
    QVERIFY(&matrix1_x_matrix2_inplace(a, B) == &a);
    QVERIFY(bitwiseEqual(a, expected));
    QVERIFY(bitwiseEqual(copy, A));
    // Now a shares storage with A and with copy again, so the multithreaded in-place form must
    // detach it too.
    a = A;
    QVERIFY(&matrix1_x_matrix2_inplace_multiThreaded(a, B) == &a);
    QVERIFY(bitwiseEqual(a, expected));
    QVERIFY(bitwiseEqual(copy, A));
    // Rows of A of different lengths take the leading rows of B only.
    Matrix ragged = randomMatrix(9, 53, 12u);
    // Leaves rows of 53, 48, 43 and so on down to 53 - 40 = 13 values.
    for (int i = 0; i < ragged.size(); ++i)
        ragged[i].resize(53 - 5 * i);
    QVERIFY(bitwiseEqual(matrix1_x_matrix2_multiThreaded(ragged, B), naiveProduct(ragged, B)));
    QVERIFY(bitwiseEqual(matrix1_x_matrix2(ragged, B), naiveProduct(ragged, B)));
    // B sharing storage with A.
    Matrix square = randomMatrix(6, 6, 9u);
    // Must be computed first, because the in-place product overwrites square.
    const Matrix squareExpected = naiveProduct(square, square);
    // Both factors now point at the same rows. The kernel writes its result into square while it
    // still needs the old values as its right factor.
    Matrix alias = square;
    matrix1_x_matrix2_inplace_multiThreaded(square, alias);
    QVERIFY(bitwiseEqual(square, squareExpected));

    // Element-wise fused products: f on the result, on the left factor, and both.
    auto f = [](double x) { return x * x; };
    // f squares, so f(A)·B differs from f(A·B), and g is a different function. Applying one at the
    // wrong place or swapping the two changes the result.
    auto g = [](double x) { return -0.5 * x; };
    Matrix onResult = expected;
    for (auto &row : onResult)
        for (double &v : row)
            v = f(v);
    QVERIFY(bitwiseEqual(
            matrix1_x_matrix2_applyFunctorOnResultingMatrixElementWise_multiThreaded(A, B, f),
            onResult));
    Matrix fA = A;
    for (auto &row : fA)
        for (double &v : row)
            v = f(v);
    const Matrix onLeft = naiveProduct(fA, B);
    QVERIFY(bitwiseEqual(matrix1_x_matrix2_applyFunctorToMatrix1ElementWise_multiThreaded(f, A, B),
                         onLeft));
    // Starts from f(A)·B, so g acts on the finished product and not on its terms.
    Matrix both = onLeft;
    for (auto &row : both)
        for (double &v : row)
            v = g(v);
    QVERIFY(bitwiseEqual(
            matrix1_x_matrix2_applyFunctor1ToMatrix1ElementWise_applyFunctor2OnResultingMatrixElementWise_multiThreaded(
                    f, A, B, g),
            both));
}

void TestMatrixKernels::productShapes()
{
    using namespace MatrixOperations;
    // 2×3 · 3×4, by hand: row 0 = (1,2,3)·B
    const Matrix A { { 1, 2, 3 }, { 4, 5, 6 } };
    // The first three columns form the identity and copy A; the last column adds up each row: 1 +
    // 2 + 3 = 6 and 4 + 5 + 6 = 15. Small integers are exact in double, so == is sufficient here.
    const Matrix B { { 1, 0, 0, 1 }, { 0, 1, 0, 1 }, { 0, 0, 1, 1 } };
    const Matrix expected { { 1, 2, 3, 6 }, { 4, 5, 6, 15 } };
    QVERIFY(matrix1_x_matrix2(A, B) == expected);
    QVERIFY(matrix1_x_matrix2_multiThreaded(A, B) == expected);
    QVERIFY(matrix1_x_matrix2(Matrix(), B).isEmpty());
    QVERIFY(matrix1_x_matrix2_multiThreaded(Matrix(), B).isEmpty());
    Matrix none;
    QVERIFY(matrix1_x_matrix2_inplace(none, B).isEmpty());
    QVERIFY(matrix1_x_matrix2_inplace_multiThreaded(none, B).isEmpty());
}

void TestMatrixKernels::productsFuse_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("ragged");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("kernel");
    // A single row, a few rows, enough rows for the packed kernel, and rows of unequal lengths;
    // columns past one vector width and past a tile's edge.
    for (int kernel = 0; kernel < MatrixOperations::Detail::kernelCount(); ++kernel) {
        const char *name = MatrixOperations::Detail::kernelName(kernel);
        for (int threads : { 1, 3 }) {
            QTest::addRow("1x2·2x1, %d threads, %s", threads, name)
                << 1 << 1 << false << threads << kernel;
            QTest::addRow("3x2·2x13, %d threads, %s", threads, name)
                << 3 << 13 << false << threads << kernel;
            QTest::addRow("19x2·2x29, %d threads, %s", threads, name)
                << 19 << 29 << false << threads << kernel;
            QTest::addRow("9x2·2x11 ragged, %d threads, %s", threads, name)
                << 9 << 11 << true << threads << kernel;
        }
    }
}

// (1 - 2⁻³⁰)·(1 + 2⁻³⁰) = 1 - 2⁻⁶⁰ exactly, which rounds to 1: added to -1 with one rounding
// the term leaves -2⁻⁶⁰, with two it leaves 0 (hand calculation).
void TestMatrixKernels::productsFuse()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(bool, ragged);
    QFETCH(int, threads);
    QFETCH(int, kernel);
    KernelWidthInUse width(kernel);
    PoolSize pool(threads);
    using namespace MatrixOperations;
    const double e = std::ldexp(1.0, -30);
    // The first term is 1·(-1) = -1 and the second (1 + e)·(1 - e). The order matters: if the
    // product came first, it would be rounded to 1 on its own and the sum would be 0 even with
    // fused steps.
    Matrix A(rows, QVector<double> { 1.0, 1.0 + e });
    // A row of length 1 takes the first term only: -1.
    if (ragged)
        for (int r = 0; r < rows; r += 2)
            A[r].resize(1);
    const Matrix B { QVector<double>(columns, -1.0), QVector<double>(columns, 1.0 - e) };
    const double fused = -std::ldexp(1.0, -60);
    Matrix expected(rows);
    for (int r = 0; r < rows; ++r)
        expected[r] = QVector<double>(columns, A.at(r).size() == 1 ? -1.0 : fused);
    QVERIFY(bitwiseEqual(matrix1_x_matrix2(A, B), expected));
    QVERIFY(bitwiseEqual(matrix1_x_matrix2_multiThreaded(A, B), expected));
    Matrix a = A;
    QVERIFY(bitwiseEqual(matrix1_x_matrix2_inplace_multiThreaded(a, B), expected));
    // In the ragged case the last of the 9 rows is row 8, which was cut to one value, so the
    // vector form is also checked with a vector shorter than B.
    QVERIFY(bitwiseEqual(rowVector_x_matrix(A.last(), B), expected.last()));
}

void TestMatrixKernels::productBlockBoundaries_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("inner");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("infinities");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("kernel");
    // Shapes on both sides of the kernel's row groups, column strips, sum slices and row blocks.
    const QList<std::array<int, 3>> shapes { { 7, 30, 30 }, { 8, 1, 1 }, { 9, 257, 25 },
        { 65, 65, 65 }, { 130, 300, 49 } };
    for (int kernel = 0; kernel < MatrixOperations::Detail::kernelCount(); ++kernel)
        for (const auto &shape : shapes)
            for (bool infinities : { false, true })
                for (int threads : { 1, 3 })
                    QTest::addRow("%dx%d·%dx%d%s, %d threads, %s", shape[0], shape[1], shape[1],
                        shape[2], infinities ? " with infinities" : "", threads,
                        MatrixOperations::Detail::kernelName(kernel))
                        << shape[0] << shape[1] << shape[2] << infinities << threads << kernel;
}

void TestMatrixKernels::productBlockBoundaries()
{
    QFETCH(int, rows);
    QFETCH(int, inner);
    QFETCH(int, columns);
    QFETCH(bool, infinities);
    QFETCH(int, threads);
    QFETCH(int, kernel);
    KernelWidthInUse width(kernel);
    PoolSize pool(threads);
    Matrix A = randomMatrix(rows, inner, 31u + rows);
    Matrix B = randomMatrix(inner, columns, 37u + columns);
    // Infinities of opposite sign may meet in one sum and give NaN, which == could never confirm.
    // The comparison of bits also requires the NaN to match the one from the reference.
    if (infinities) {
        const double inf = std::numeric_limits<double>::infinity();
        A[rows - 1][inner - 1] = -inf;
        B[0][columns - 1] = inf;
        // For the shape with one inner row and one column this overwrites the +infinity just
        // stored. The last row of the product is then -infinity times -infinity, which is
        // +infinity.
        B[inner / 2][0] = -inf;
    }
    const Matrix expected = naiveProduct(A, B);
    QVERIFY(bitwiseEqual(MatrixOperations::matrix1_x_matrix2(A, B), expected));
    QVERIFY(bitwiseEqual(MatrixOperations::matrix1_x_matrix2_multiThreaded(A, B), expected));
    Matrix a = A;
    QVERIFY(
        bitwiseEqual(MatrixOperations::matrix1_x_matrix2_inplace_multiThreaded(a, B), expected));
}

void TestMatrixKernels::diagonalProduct_data()
{
    QTest::addColumn<int>("threads");
    for (int threads : { 1, 2, 3, 8 })
        QTest::addRow("%d threads", threads) << threads;
}

void TestMatrixKernels::diagonalProduct()
{
    QFETCH(int, threads);
    PoolSize pool(threads);
    using namespace MatrixOperations;
    const Matrix M = randomMatrix(19, 7, 21u);
    const QVector<double> s = randomMatrix(1, 7, 22u).at(0);
    // Reference: S[i][j] = Σ (M[i][k]·s[k]) · M[j][k], double products, long double sum.
    Matrix expected(19, QVector<double>(19));
    for (int i = 0; i < 19; ++i)
        for (int j = 0; j < 19; ++j) {
            // Rounding makes (M[i][k]·s[k])·M[j][k] differ from the same product with i and j
            // swapped. Scaling the row with the lower index in both cases gives one value for both
            // halves of the result.
            const int lo = std::min(i, j);
            const int hi = std::max(i, j);
            long double sum = 0.0L;
            for (int k = 0; k < 7; ++k) {
                // Each of the two multiplications is rounded to double; only the sum runs in long
                // double.
                const double w = M[lo][k] * s[k];
                const double product = w * M[hi][k];
                sum += product;
            }
            expected[i][j] = static_cast<double>(sum);
        }
    QVERIFY(bitwiseEqual(matrix_x_diagonalizedScalars_x_matrixTranspose(M, s), expected));
    QVERIFY(bitwiseEqual(matrix_x_diagonalizedScalars_x_matrixTranspose_multiThreaded(M, s),
                         expected));
    Matrix a = M;
    QVERIFY(&matrix_x_diagonalizedScalars_x_matrixTranspose_inplace(a, s) == &a);
    QVERIFY(bitwiseEqual(a, expected));
    Matrix b = M;
    QVERIFY(&matrix_x_diagonalizedScalars_x_matrixTranspose_inplace_multiThreaded(b, s) == &b);
    QVERIFY(bitwiseEqual(b, expected));
    // The in-place runs started from copies sharing storage with M. Building M again from the same
    // seed shows that they did not write through to it.
    QVERIFY(bitwiseEqual(M, randomMatrix(19, 7, 21u)));

    Matrix empty;
    QVERIFY(matrix_x_diagonalizedScalars_x_matrixTranspose_inplace_multiThreaded(empty, s).isEmpty());
    QVERIFY(matrix_x_diagonalizedScalars_x_matrixTranspose_multiThreaded(Matrix(), s).isEmpty());
}

void TestMatrixKernels::diagonalProductValues()
{
    using namespace MatrixOperations;
    // n = 1: Σ M²·s = 1·2 + 4·3 = 14
    QVERIFY(matrix_x_diagonalizedScalars_x_matrixTranspose(Matrix { { 1, 2 } }, { 2, 3 })
            == (Matrix { { 14 } }));
    // s all ones: M·Mᵀ of a 2 × 3 matrix, by hand; in place M becomes 2 × 2.
    Matrix m { { 1, 2, 3 }, { 4, 5, 6 } };
    // Row 0 with itself gives 1 + 4 + 9 = 14, row 0 with row 1 gives 4 + 10 + 18 = 32, and row 1
    // with itself gives 16 + 25 + 36 = 77.
    const Matrix gram { { 14, 32 }, { 32, 77 } };
    QVERIFY(matrix_x_diagonalizedScalars_x_matrixTranspose(m, { 1, 1, 1 }) == gram);
    // Must come after the line above, since it turns m into the 2 x 2 result.
    QVERIFY(matrix_x_diagonalizedScalars_x_matrixTranspose_inplace(m, { 1, 1, 1 }) == gram);
    Matrix m2 { { 1, 2, 3 }, { 4, 5, 6 } };
    QVERIFY(matrix_x_diagonalizedScalars_x_matrixTranspose_inplace_multiThreaded(m2, { 1, 1, 1 })
            == gram);
}

void TestMatrixKernels::elementWise()
{
    using namespace MatrixOperations;
    const Matrix M { { 1, 2, 3 }, { -1, 0.5, 4 } };
    const QVector<double> perColumn { 10, 20, 30 };
    const QVector<double> perRow { 2, -3 };
    auto square = [](double x) { return x * x; };
    auto times = [](double x, double y) { return x * y; };
    // Hand results.
    QVERIFY(applyFunctor_elementWise_multiThreaded(M, square)
            == (Matrix { { 1, 4, 9 }, { 1, 0.25, 16 } }));
    QVERIFY(applyFunctor_elementWise_multiThreaded(M, M, times)
            == (Matrix { { 1, 4, 9 }, { 1, 0.25, 16 } }));
    // Column j is combined with perColumn[j], so row 1 becomes -1·10, 0.5·20 and 4·30. The
    // vertical form below combines row i with perRow[i] instead: -1·(-3) = 3, 0.5·(-3) = -1.5 and
    // 4·(-3) = -12.
    const Matrix horizontal { { 10, 40, 90 }, { -10, 10, 120 } };
    QVERIFY(applyFunctor_elementWise_multiThreaded_horizontal(M, perColumn, times) == horizontal);
    Matrix h = M;
    const Matrix hCopy = h;
    QVERIFY(&applyFunctor_elementWise_inplace_multiThreaded_horizontal(h, perColumn, times) == &h);
    QVERIFY(h == horizontal);
    QVERIFY(hCopy == M);
    QVERIFY(applyFunctor_elementWise_multiThreaded_vertical(M, perRow, times)
            == (Matrix { { 2, 4, 6 }, { 3, -1.5, -12 } }));
    Matrix target = M;
    // The copy shares storage with M, which is also the second operand. It is detached before this
    // in-place call, whereas the horizontal form above is given a matrix that still shares its
    // rows.
    FunctionsForMultiThreading::detachMatrix(target);
    QVERIFY(&applyFunctor_elementWise_inplace_multiThreaded(target, M, times) == &target);
    QVERIFY(target == (Matrix { { 1, 4, 9 }, { 1, 0.25, 16 } }));
    QVERIFY(applyFunctor_elementWise_multiThreaded(Matrix(), square).isEmpty());
}

void TestMatrixKernels::noHang_data()
{
    // The string selects the branch in noHang; "inside" is the case left for the final else.
    QTest::addColumn<QString>("situation");
    QTest::newRow("pool of one") << "one";
    QTest::newRow("pool threads all blocked") << "blocked";
    QTest::newRow("called from a pool task") << "inside";
}

void TestMatrixKernels::noHang()
{
    QFETCH(QString, situation);
    using namespace MatrixOperations;
    const Matrix A = randomMatrix(24, 24, 7u);
    // A·Aᵀ, obtained with all scalars set to 1, is symmetric as the eigenvalue routines below
    // need.
    const Matrix symmetricInput = matrix_x_diagonalizedScalars_x_matrixTranspose(A, QVector<double>(24, 1.0));
    // Runs the multithreaded kernels one after another and returns whether the checked results
    // were right. Once ok is false, the calls behind && are skipped, while those standing in
    // statements of their own still run.
    auto everything = [&]() {
        bool ok = true;
        Matrix m = A;
        transpose_inplace_multiThreaded(m);
        ok = ok && transpose_multiThreaded(A) == m;
        Matrix s = A;
        std::atomic<double> counter { 0.0 };
        createSymmetricMatrix_inplace_multiThreaded(s, VectorOperations::dotProduct, counter);
        ok = ok && counter.load() == 24 * 23 / 2;
        ok = ok && bitwiseEqual(matrix1_x_matrix2_multiThreaded(A, A), naiveProduct(A, A));
        Matrix p = A;
        // Here the call only has to return; matrixProducts checks the values of this form.
        matrix1_x_matrix2_inplace_multiThreaded(p, A);
        ok = ok && rowVector_x_matrix_multiThreaded(A.at(0), A).size() == 24;
        ok = ok && matrix_x_columnVector_multiThreaded(A, A.at(1)).size() == 24;
        ok = ok && bitwiseEqual(matrix_x_diagonalizedScalars_x_matrixTranspose_multiThreaded(A, A.at(2)),
                                matrix_x_diagonalizedScalars_x_matrixTranspose(A, A.at(2)));
        Matrix d = A;
        matrix_x_diagonalizedScalars_x_matrixTranspose_inplace_multiThreaded(d, A.at(2));
        ok = ok && bitwiseEqual(d, matrix_x_diagonalizedScalars_x_matrixTranspose(A, A.at(2)));
        ok = ok && applyFunctor_elementWise_multiThreaded(A, [](double x) { return x; }) == A;
        Matrix t = symmetricInput;
        QVector<double> dd, ee;
        tred2_multiThreaded(t, dd, ee);
        Matrix e = symmetricInput;
        QVector<double> lambda;
        ok = ok && eigenSym_multiThreaded(e, lambda) == 0 && lambda.size() == 24;
        Matrix power = symmetricInput;
        // Starts from a value other than the success code, so the final 0 must have been written
        // by the call.
        int info = -1;
        mPower_inplace_multiThreaded(power, 1.0, &info);
        ok = ok && info == 0;
        // Separates a wrong result from a hang in the test output: a hang fails at finishesWithin,
        // a wrong result prints this and fails at the last QVERIFY.
        if (!ok)
            qWarning("a kernel gave a wrong result");
        return ok;
    };

    // Atomic because the closure that sets it may run on another thread than the one reading it at
    // the end.
    std::atomic<bool> ok { false };
    if (situation == "one") {
        PoolSize pool(1);
        QVERIFY(finishesWithin(HangGuard::ms, [&]() { ok = everything(); }));
    } else if (situation == "blocked") {
        PoolSize pool(3);
        // The blocking tasks capture both semaphores by reference, so these must exist until every
        // task has finished.
        QSemaphore release;
        QSemaphore started;
        FunctionsForMultiThreading::TaskHandOff handOff;
        QList<QFuture<void>> blockers;
        for (int i = 0; i < 3; ++i)
            blockers << handOff.run([&]() {
                // Reports that this task now holds a pool thread. It then waits to be released,
                // but for at most 60 seconds, so a blocker cannot stay forever.
                started.release();
                release.tryAcquire(1, 60000);
            });
        // Without this wait the kernels could start while a pool thread was still free, and the
        // blocked situation would not be tested.
        QVERIFY(started.tryAcquire(3, 10000));
        // The outcome is stored and verified later. A failing QVERIFY at this point would return
        // at once and leave the three blockers waiting for their release.
        const bool finished = finishesWithin(HangGuard::ms, [&]() { ok = everything(); });
        release.release(3);
        for (QFuture<void> &f : blockers)
            f.waitForFinished();
        handOff.collect();
        QVERIFY(finished);
    } else {
        PoolSize pool(2);
        QVERIFY(finishesWithin(HangGuard::ms, [&]() {
            // A plain bool is enough: the task writes it, and it is read only after
            // waitForFinished has returned.
            bool inner = false;
            FunctionsForMultiThreading::TaskHandOff outerHandOff;
            // The kernels run inside a task that itself occupies one of the two threads, so
            // waiting for helpers must not depend on a second one becoming free.
            outerHandOff.run([&]() { inner = everything(); }).waitForFinished();
            outerHandOff.collect();
            ok = inner;
        }));
    }
    QVERIFY(ok);
}

// Supplies main with a QCoreApplication, so no display is needed. It needs only the class
// declaration, which is why slots may still be defined below it.
QTEST_GUILESS_MAIN(TestMatrixKernels)
void TestMatrixKernels::scoresAreFusedSumsInEveryBlock_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("block");
    // Blocks of components whole and partial, one and many; past a stretch of variables; few
    // items spread over the threads.
    QTest::newRow("13 x 37, 12, block 8") << 13 << 37 << 12 << 8;
    // The last block is partial: 40 components in blocks of 16 give 16, 16 and 8. The other rows
    // with a small block leave 4 of 12, 6 of 70 and 9 of 33.
    QTest::newRow("40 x 20, 40, block 16") << 40 << 20 << 40 << 16;
    QTest::newRow("300 x 20, 70, block 32") << 300 << 20 << 70 << 32;
    QTest::newRow("70 x 300, 33, block 24") << 70 << 300 << 33 << 24;
    // With the largest int as block size all 9 components fall into a single block.
    QTest::newRow("9 x 5, 9, whole") << 9 << 5 << 9 << std::numeric_limits<int>::max();
}

// Scores (t, c): the terms Z[v][t]·E[v][c] for v ascending from +0.0, each added with its
// product in one rounding, which std::fma computes exactly so; the same bits whatever the
// block of components read at a time, the threads and the kernel width.
void TestMatrixKernels::scoresAreFusedSumsInEveryBlock()
{
    QFETCH(int, n);
    QFETCH(int, m);
    QFETCH(int, k);
    QFETCH(int, block);
    std::mt19937 engine(unsigned(n * 1000 + m + k));
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    MatrixOperations::Matrix Z(n, QVector<double>(m));
    MatrixOperations::Matrix E(n, QVector<double>(k));
    for (auto &row : Z)
        for (double &x : row)
            x = value(engine);
    for (auto &row : E)
        for (double &x : row)
            x = value(engine);
    // Z is n x m and E is n x k; the sum runs over their common n rows, which leaves m x k.
    MatrixOperations::Matrix expected(m, QVector<double>(k));
    for (int t = 0; t < m; ++t)
        for (int c = 0; c < k; ++c) {
            double sum = 0.0;
            for (int v = 0; v < n; ++v)
                sum = std::fma(Z[v][t], E[v][c], sum);
            expected[t][c] = sum;
        }
    const int before = QThreadPool::globalInstance()->maxThreadCount();
    for (int kernel = 0; kernel < MatrixOperations::Detail::kernelCount(); ++kernel) {
        KernelWidthInUse width(kernel);
        for (int threads : { 1, 4 }) {
            QThreadPool::globalInstance()->setMaxThreadCount(threads);
            // This call takes E as a matrix; the next one gets the same values through a callback
            // and has to be told k, since a callback has no width to ask for.
            const MatrixOperations::Matrix held
                = MatrixOperations::transposedRows_x_matrix_multiThreaded(Z, E, block);
            // The same E handed out a stretch at a time, as a table computed when read does.
            const MatrixOperations::Matrix streamed
                = MatrixOperations::transposedRows_x_matrix_multiThreaded(Z, k,
                    [&E](int v0, int v1, int first, int count, double *out) {
                        // Writes rows v0 up to but not including v1, each with count values
                        // starting at column first, one row after another without gaps. For v0 =
                        // 2, v1 = 4, first = 8 and count = 4 that is E[2][8..11] followed by
                        // E[3][8..11], 8 doubles in all.
                        for (int v = v0; v < v1; ++v)
                            for (int c = 0; c < count; ++c)
                                *out++ = E[v][first + c];
                    },
                    block);
            // Kernels and thread counts are looped over inside the slot, so the data row's name
            // does not show them and the failure message has to.
            const QString where = QStringLiteral("%1, %2 threads")
                                      .arg(QLatin1String(MatrixOperations::Detail::kernelName(kernel)))
                                      .arg(threads);
            QVERIFY2(held == expected, qPrintable(where));
            QVERIFY2(streamed == expected, qPrintable(where));
        }
    }
    QThreadPool::globalInstance()->setMaxThreadCount(before);
}

#include "tst_matrixkernels.moc"
