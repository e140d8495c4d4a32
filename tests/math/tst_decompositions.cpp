/*
 * Checks the tridiagonal reduction, the symmetric eigensolver, the singular value decomposition,
 * orthogonalization, matrix powers and the random fills of MatrixOperations. Seeded or
 * hand-written matrices go into a library routine, and the result is judged by multiplying it back
 * together with the plain reference arithmetic defined first, by comparing two forms of the
 * routine, or against values worked out by hand. Qt Test calls the class slot by slot, and a slot
 * with a _data partner runs once for each row of its table. The class has no fields, so no slot
 * depends on what another left behind. What they do share is the global thread pool, whose size a
 * scope object changes and then puts back.
 */
#include "finisheswithin.h"
#include "functionsformultithreading.h"
#include "hangguard.h"
#include "kernelwidths.h"
#include "matrixoperations.h"

#include <QtConcurrent>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using MatrixOperations::Matrix;

// LAPACK's QR-iteration eigensolver, an algorithm of its own beside the library's MRRR.
extern "C" void dsyev_(const char *jobz, const char *uplo, const int *n, double *a, const int *lda,
    double *w, double *work, const int *lwork, int *info, std::size_t jobz_len,
    std::size_t uplo_len);

namespace {

// Sets the size of the global thread pool for one scope. Restoring in the destructor matters
// because a failed QVERIFY or QCOMPARE returns from the test at once, and a later test would
// otherwise inherit the changed size.
class PoolSize
{
public:
    // The old size is read in the initializer list, so it is stored before the body overwrites it.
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

// Fills row by row from a generator seeded by the caller, so a failing case can be repeated with
// the same numbers. The standard fixes the output of mt19937 but not the algorithm of
// uniform_real_distribution, so tests must not hard-code values from here.
Matrix randomMatrix(int rows, int columns, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Matrix m(rows, QVector<double>(columns));
    for (auto &row : m)
        for (double &v : row)
            v = u(engine);
    return m;
}

// Draws a full square and copies the lower triangle over the upper one, for instance m[0][2] =
// m[2][0]. The copy makes the symmetry exact to the bit, not merely up to rounding.
Matrix randomSymmetric(int n, unsigned seed)
{
    Matrix m = randomMatrix(n, n, seed);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j)
            m[j][i] = m[i][j];
    return m;
}

// Reference products written out here, independent of the library.
Matrix multiply(const Matrix &A, const Matrix &B)
{
    // The columns of A must match the rows of B; this is not checked. With an empty B the width p
    // is 0 and the result is n empty rows.
    const int n = A.size();
    const int inner = B.size();
    const int p = inner ? B.at(0).size() : 0;
    Matrix R(n, QVector<double>(p, 0.0));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j) {
            // Summing in long double keeps the rounding of the reference below that of the result
            // under test, on platforms where the type is wider than double.
            long double s = 0.0L;
            for (int k = 0; k < inner; ++k)
                s += static_cast<long double>(A[i][k]) * B[k][j];
            R[i][j] = static_cast<double>(s);
        }
    return R;
}

// The width is taken from the first row, so the rows must be equally long. A matrix without rows
// gives one without rows.
Matrix transposed(const Matrix &A)
{
    const int n = A.size();
    const int p = n ? A.at(0).size() : 0;
    Matrix R(p, QVector<double>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j)
            R[j][i] = A[i][j];
    return R;
}

Matrix identity(int n)
{
    Matrix I(n, QVector<double>(n, 0.0));
    for (int i = 0; i < n; ++i)
        I[i][i] = 1.0;
    return I;
}

// Largest elementwise distance. A difference in shape returns infinity, which fails every
// tolerance test in the callers, so they need no separate size check.
double maxAbsDifference(const Matrix &A, const Matrix &B)
{
    if (A.size() != B.size())
        return INFINITY;
    double worst = 0.0;
    for (int i = 0; i < A.size(); ++i) {
        if (A[i].size() != B[i].size())
            return INFINITY;
        for (int j = 0; j < A[i].size(); ++j)
            worst = std::max(worst, std::fabs(A[i][j] - B[i][j]));
    }
    return worst;
}

// Root of the sum of squares over all elements, accumulated in long double. It measures a matrix
// as a whole, where maxAbs looks at its largest element.
double frobenius(const Matrix &A)
{
    long double s = 0.0L;
    for (const auto &row : A)
        for (double v : row)
            s += static_cast<long double>(v) * v;
    return static_cast<double>(std::sqrt(s));
}

// Starts from a copy of A and takes its shape, so B must have at least as many rows and columns. A
// itself is unchanged, since writing to D detaches the shared data.
Matrix difference(const Matrix &A, const Matrix &B)
{
    Matrix D = A;
    for (int i = 0; i < D.size(); ++i)
        for (int j = 0; j < D[i].size(); ++j)
            D[i][j] -= B[i][j];
    return D;
}

// Size of the largest element, used to scale tolerances to the data. Times n it bounds the sum of
// magnitudes in any row of an n × n matrix.
double maxAbs(const Matrix &A)
{
    double worst = 0.0;
    for (const auto &row : A)
        for (double v : row)
            worst = std::max(worst, std::fabs(v));
    return worst;
}

// The closed sum of the operation counter.
double expectedCounter(int n)
{
    // Every term is a whole number: of 3i + 4 and i - 1 one factor is even, so the division by 2
    // leaves no fraction. For n = 3 the first loop gives 5 and the second 3 + 6 + 13, together 27.
    double c = 0.0;
    for (int i = 2; i <= n - 1; ++i)
        c += (3.0 * i + 4.0) * (i - 1.0) / 2.0;
    for (int i = 0; i < n; ++i)
        c += 2.0 * i * i + i + n;
    return c;
}

// Lets one test body run both forms of the reduction. Default arguments are not part of a
// function's type, so a form fits only if it has an overload with exactly these four parameters;
// assigning or casting to this type also selects that overload.
typedef void (*Tred2)(Matrix &, QVector<double> &, QVector<double> &, std::atomic<double> &);

} // namespace

// Needed for storing the function pointer in a test table and fetching it again. The macro must
// stand at global scope, hence after the closing of the anonymous namespace.
Q_DECLARE_METATYPE(Tred2)

class TestDecompositions : public QObject
{
    Q_OBJECT

private slots:
    // A slot whose name ends in _data is not a test itself: it is called first to fill the table
    // for the slot named without that ending.
    void tred2_data();
    void tred2();
    void tred2FormsAgree();
    void tred2LongSteps();
    void tred2Counter();
    void tred2Stops_data();
    void tred2Stops();
    void tred2SpecialInputs();
    void tridiagonalTilesAreFusedSums_data();
    void tridiagonalTilesAreFusedSums();
    void tred2SameBitsAtEveryWidth();
    void eigen();
    void eigenRandom_data();
    void eigenRandom();
    void eigenAgainstQrIteration_data();
    void eigenAgainstQrIteration();
    void noHang_data();
    void noHang();
    void svd();
    void orthogonalize();
    void power();
    void failureReachesCaller();
    void eigenpairCountOutsideRange_data();
    void eigenpairCountOutsideRange();
    void randomFillAndColumns();
    void seededRandomFill();
};

// Pairs both forms with the same sizes. The matrix seed in the test depends on n alone, so the
// single and multi rows of one size reduce the same matrix.
void TestDecompositions::tred2_data()
{
    QTest::addColumn<Tred2>("reduce");
    QTest::addColumn<int>("n");
    const Tred2 single = MatrixOperations::tred2;
    const Tred2 multi = MatrixOperations::tred2_multiThreaded;
    // 45 and 70 span several panels of the blocked multithreaded form.
    for (int n : { 1, 2, 3, 5, 8, 13, 30, 45, 70 }) {
        QTest::addRow("single %d", n) << single << n;
        QTest::addRow("multi %d", n) << multi << n;
    }
}

// Verifies the defining property instead of stored output: Q must be orthogonal and Qᵀ·A·Q must be
// tridiagonal, with d on the diagonal and e beside it.
void TestDecompositions::tred2()
{
    QFETCH(Tred2, reduce);
    QFETCH(int, n);
    PoolSize pool(3);
    const Matrix A = randomSymmetric(n, 100u + n);
    // The reduction overwrites its matrix argument with Q, so A is kept apart for the product
    // below.
    Matrix Q = A;
    QVector<double> d;
    QVector<double> e;
    std::atomic<double> counter { 0.0 };
    reduce(Q, d, e, counter);
    QCOMPARE(d.size(), n);
    QCOMPARE(e.size(), n);
    // QCOMPARE on doubles is relative, so against 0.0 it accepts nothing but zero. e[0] has no
    // neighbour to couple with: e[i] links rows i - 1 and i.
    QCOMPARE(e.at(0), 0.0);
    // The rounding error of the reduction grows with the size of the matrix, so the tolerance for
    // T scales with this bound instead of being a fixed number.
    const double norm = maxAbs(A) * n;
    QVERIFY(maxAbsDifference(multiply(transposed(Q), Q), identity(n)) <= 1e-12 * n);
    const Matrix T = multiply(multiply(transposed(Q), A), Q);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Elements further than one place from the diagonal keep this zero. By symmetry T[i][i
            // - 1] and T[i - 1][i] share one value: both T[2][1] and T[1][2] are expected to be
            // e[2].
            double expected = 0.0;
            if (i == j)
                expected = d[i];
            else if (i == j + 1)
                expected = e[i];
            else if (j == i + 1)
                expected = e[j];
            QVERIFY2(std::fabs(T[i][j] - expected) <= 1e-12 * norm,
                     qPrintable(QString("T[%1][%2] = %3, expected %4").arg(i).arg(j).arg(T[i][j]).arg(expected)));
        }
}

// Compares Q, d and e of the two forms directly, signs included. An orthogonality test would
// accept a flipped column; this one does not, so both forms must make the same sign choices for
// any number of threads tried here.
void TestDecompositions::tred2FormsAgree()
{
    for (int n : { 4, 17, 30, 70 }) {
        const Matrix A = randomSymmetric(n, 7u * n);
        for (int threads : { 1, 2, 5 }) {
            PoolSize pool(threads);
            Matrix a = A;
            Matrix b = A;
            QVector<double> da, ea, db, eb;
            MatrixOperations::tred2(a, da, ea);
            MatrixOperations::tred2_multiThreaded(b, db, eb);
            QVERIFY(maxAbsDifference(a, b) <= 1e-12 * maxAbs(A) * n);
            // Wrapping d and e as the two rows of a matrix lets the one comparison check lengths
            // and values of both.
            QVERIFY(maxAbsDifference(Matrix { da, ea }, Matrix { db, eb }) <= 1e-12 * maxAbs(A) * n);
        }
    }
}

// Long enough steps for the symmetric product of a step to be split over the pool. Checked on
// probe vectors, Qᵀ·(Q·x) = x and Qᵀ·A·(Q·x) = T·x, rather than by forming n × n products.
void TestDecompositions::tred2LongSteps()
{
    const int n = 800;
    PoolSize pool(3);
    const Matrix A = randomSymmetric(n, 800u);
    Matrix Q = A;
    QVector<double> d, e;
    MatrixOperations::tred2_multiThreaded(Q, d, e);
    // Computes M·x, or Mᵀ·x by swapping the indices without building the transpose. A call costs
    // n² = 640,000 multiplications, where a matrix product at this size would take 512 million.
    auto times = [n](const Matrix &M, const QVector<double> &x, bool transpose) {
        QVector<double> y(n);
        for (int i = 0; i < n; ++i) {
            long double s = 0.0L;
            for (int k = 0; k < n; ++k)
                s += static_cast<long double>(transpose ? M[k][i] : M[i][k]) * x[k];
            y[i] = static_cast<double>(s);
        }
        return y;
    };
    const double norm = maxAbs(A) * n;
    // The two rows of the random matrix serve as independent probe vectors.
    for (const QVector<double> &x : randomMatrix(2, n, 9u)) {
        const QVector<double> qx = times(Q, x, false);
        const QVector<double> back = times(Q, qx, true);
        const QVector<double> tx = times(Q, times(A, qx, false), true);
        for (int i = 0; i < n; ++i) {
            QVERIFY(std::fabs(back[i] - x[i]) <= 1e-12 * n);
            // Element i of T·x, built from the three diagonals. The two conditions drop the
            // neighbour that does not exist in the first and in the last row.
            double expected = d[i] * x[i];
            if (i > 0)
                expected += e[i] * x[i - 1];
            if (i + 1 < n)
                expected += e[i + 1] * x[i + 1];
            QVERIFY(std::fabs(tx[i] - expected) <= 1e-12 * norm);
        }
    }
}

void TestDecompositions::tred2Counter()
{
    // Closed sums: 1 for n = 1, 7 for n = 2, 1147 for n = 10.
    QCOMPARE(expectedCounter(1), 1.0);
    QCOMPARE(expectedCounter(2), 7.0);
    QCOMPARE(expectedCounter(10), 1147.0);
    for (int n : { 1, 2, 10, 31, 70 }) {
        const Matrix A = randomSymmetric(n, 3u);
        for (Tred2 reduce : { Tred2(MatrixOperations::tred2), Tred2(MatrixOperations::tred2_multiThreaded) }) {
            Matrix a = A;
            QVector<double> d, e;
            // Starting from a value other than zero shows that the reduction sets the counter and
            // does not add to it: for n = 1 the result must be 1, not -4.
            std::atomic<double> counter { -5.0 };
            reduce(a, d, e, counter);
            QCOMPARE(counter.load(), expectedCounter(n));
        }
    }
}

// The counts below follow from rounding up: n / 32 reduction panels, one ask between the phases,
// and (n - 2) / 32 accumulation panels. For n = 70 that is 3 + 1 + 3 = 7, for n = 66 it is 3 + 1 +
// 2 = 6, for n = 33 it is 2 + 1 + 1 = 4.
void TestDecompositions::tred2Stops_data()
{
    QTest::addColumn<int>("n");
    // The request is asked before each reduction panel of 32 rows from the last row up, once
    // between reduction and accumulation, and before each accumulation panel of 32 columns from
    // column 2 on (counted by hand):
    QTest::addColumn<int>("asks");
    // rows 69..38, 37..6, 5..0; one; columns 2..33, 34..65, 66..69.
    QTest::newRow("70 rows") << 70 << 7;
    // rows 65..34, 33..2, 1..0; one; columns 2..33, 34..65.
    QTest::newRow("66 rows") << 66 << 6;
    // rows 32..1, 0; one; columns 2..32.
    QTest::newRow("33 rows") << 33 << 4;
}

void TestDecompositions::tred2Stops()
{
    QFETCH(int, n);
    QFETCH(int, asks);
    // A request that never stops changes no bit and is asked once a panel; one that stops at
    // once leaves all the work undone.
    const Matrix A = randomSymmetric(n, 5u);
    // Baseline without a stop request. The run that is asked but never stopped is compared with
    // this one exactly, without a tolerance.
    Matrix plain = A;
    QVector<double> d0, e0;
    std::atomic<double> counter0 { 0.0 };
    MatrixOperations::tred2_multiThreaded(plain, d0, e0, counter0);

    Matrix asked = A;
    QVector<double> d1, e1;
    std::atomic<double> counter1 { 0.0 };
    int polls = 0;
    // Returning false means carry on and true means stop; the lambda also counts how often it is
    // asked.
    MatrixOperations::tred2_multiThreaded(asked, d1, e1, counter1, [&polls] {
        ++polls;
        return false;
    });
    QVERIFY(asked == plain);
    QVERIFY(d1 == d0);
    QVERIFY(e1 == e0);
    QCOMPARE(polls, asks);

    Matrix stopped = A;
    QVector<double> d2, e2;
    std::atomic<double> counter2 { 0.0 };
    MatrixOperations::tred2_multiThreaded(stopped, d2, e2, counter2, [] { return true; });
    // The full run has to reach the closed sum, which shows that the zero of the stopped run below
    // comes from the request and not from a counter that is never written.
    QCOMPARE(counter0.load(), expectedCounter(n));
    QCOMPARE(counter2.load(), 0.0);
}

void TestDecompositions::tred2SpecialInputs()
{
    for (Tred2 reduce : { Tred2(MatrixOperations::tred2), Tred2(MatrixOperations::tred2_multiThreaded) }) {
        // Diagonal: nothing transformed.
        Matrix a { { 4, 0, 0, 0 }, { 0, -1, 0, 0 }, { 0, 0, 2.5, 0 }, { 0, 0, 0, 7 } };
        QVector<double> d, e;
        std::atomic<double> counter { 0.0 };
        reduce(a, d, e, counter);
        // With nothing to eliminate, Q must be exactly the identity and d the old diagonal, so
        // these comparisons have no tolerance.
        QVERIFY(a == identity(4));
        QVERIFY(d == (QVector<double> { 4, -1, 2.5, 7 }));
        QVERIFY(e == QVector<double>(4, 0.0));

        // n = 2: no step is taken.
        Matrix b { { 1.5, -2 }, { -2, 3 } };
        // d, e and counter still hold the results for n = 4; the reduction has to resize the
        // vectors to the new n by itself.
        reduce(b, d, e, counter);
        QVERIFY(b == identity(2));
        QVERIFY(d == (QVector<double> { 1.5, 3 }));
        QVERIFY(e == (QVector<double> { 0, -2 }));

        // n = 1
        Matrix c { { 9 } };
        reduce(c, d, e, counter);
        QVERIFY(c == identity(1));
        QVERIFY(d == QVector<double> { 9 });
        QVERIFY(e == QVector<double> { 0 });
    }

    // Off-diagonal part of the last row sums to 1e-20, below 2^-63: tred2 leaves it (e = A[2][1]),
    // the multithreaded form transforms it (|e| = the row's Euclidean norm).
    const Matrix tiny { { 1, 0.3, 0.4e-20 }, { 0.3, 2, 0.6e-20 }, { 0.4e-20, 0.6e-20, 3 } };
    Matrix a = tiny;
    Matrix b = tiny;
    QVector<double> da, ea, db, eb;
    MatrixOperations::tred2(a, da, ea);
    MatrixOperations::tred2_multiThreaded(b, db, eb);
    // QCOMPARE is relative for doubles, so it still tells 0.6e-20 from the norm of about 0.72e-20,
    // which an absolute tolerance such as 1e-12 could not.
    QCOMPARE(ea.at(2), 0.6e-20);
    // The sign of e is left open, hence the outer fabs. The bound 1e-33 is about 1.4e-13 of the
    // expected value.
    QVERIFY(std::fabs(std::fabs(eb.at(2)) - std::hypot(0.4e-20, 0.6e-20)) <= 1e-33);
}

void TestDecompositions::tridiagonalTilesAreFusedSums_data()
{
    QTest::addColumn<int>("kernel");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("width");
    // Rows on both sides of the tiles of 4 and 8 rows, widths on both sides of one and two strips
    // of 8 columns.
    for (int kernel = 0; kernel < MatrixOperations::Detail::kernelCount(); ++kernel)
        for (int rows : { 1, 4, 8, 9, 13 })
            for (int width : { 8, 15, 16, 17, 33 })
                QTest::addRow("%s, %d rows, %d columns", MatrixOperations::Detail::kernelName(kernel),
                    rows, width)
                    << kernel << rows << width;
}

// Each element is its own sum whatever the tile: acc = +0.0, acc = fma(R[t][j], L[q][t0 + t], acc)
// for t ascending, then C[q][j] ± acc; columns past the width stay as they were.
void TestDecompositions::tridiagonalTilesAreFusedSums()
{
    QFETCH(int, kernel);
    QFETCH(int, rows);
    QFETCH(int, width);
    // A named object lasts until the end of the test; as an unnamed temporary it would be
    // destroyed before the product is computed.
    KernelWidthInUse use(kernel);
    const int K = 37;
    // The sums start at column 3 of L. Columns 0 to 2 hold random numbers too, so a kernel that
    // ignored the offset would give other sums.
    const int t0 = 3;
    // Three extra columns behind the width make a write past the end of a strip visible without
    // leaving the allocated row.
    const int guard = 3;
    Matrix L = randomMatrix(rows, t0 + K, 11u * rows + width);
    Matrix R = randomMatrix(K, width, 13u * rows + width);
    // Magnitudes apart, so that a product rounded on its own shows in the bits of its sum.
    for (int t = 0; t < K; ++t)
        for (double &x : R[t])
            x = std::ldexp(x, (t * 7) % 23 - 11);
    // Kept const as the starting value of both passes, adding and subtracting, and as the expected
    // content of the guard columns.
    const Matrix C0 = randomMatrix(rows, width + guard, 17u * rows + width);
    std::vector<const double *> l, r;
    for (const auto &row : L)
        l.push_back(row.constData());
    for (const auto &row : R)
        r.push_back(row.constData());
    for (bool add : { true, false }) {
        Matrix C = C0;
        // The pointers are collected anew for each pass, after the copy: data() on a row still
        // shared with C0 detaches it, so the kernel writes into C and leaves the reference intact.
        std::vector<double *> c;
        for (auto &row : C)
            c.push_back(row.data());
        MatrixOperations::Detail::tridiagonalTileProduct(
            add, c.data(), rows, width, l.data(), t0, r.data(), K);
        for (int q = 0; q < rows; ++q)
            for (int j = 0; j < width + guard; ++j) {
                double expected = C0[q][j];
                if (j < width) {
                    // The start value, the ascending order of t and the single rounding of fma all
                    // take part in the expected bits; changing one of them here or in a kernel can
                    // alter the last digit.
                    double acc = 0.0;
                    for (int t = 0; t < K; ++t)
                        acc = std::fma(R[t][j], L[q][t0 + t], acc);
                    expected = add ? expected + acc : expected - acc;
                }
                // memcmp also tells +0.0 from -0.0, which == would treat as equal. The message
                // prints 17 significant digits, enough to tell any two doubles apart.
                QVERIFY2(std::memcmp(&C[q][j], &expected, sizeof expected) == 0,
                    qPrintable(QString("%1 at (%2, %3): %4, expected %5")
                                   .arg(add ? "sum" : "difference")
                                   .arg(q)
                                   .arg(j)
                                   .arg(C[q][j], 0, 'g', 17)
                                   .arg(expected, 0, 'g', 17)));
            }
    }
}

// The reduction, its accumulation and the eigen-decomposition built on the tiles give the same
// bits at every width this processor runs.
void TestDecompositions::tred2SameBitsAtEveryWidth()
{
    // With a single kernel there is nothing to compare, and skipping reports that openly instead
    // of passing without a check.
    if (MatrixOperations::Detail::kernelCount() < 2)
        QSKIP("this processor runs one kernel width only");
    PoolSize pool(3);
    for (int n : { 70, 131 }) {
        const Matrix A = randomSymmetric(n, 5u * n);
        Matrix firstQ, firstVectors;
        QVector<double> firstD, firstE, firstLambda;
        for (int kernel = 0; kernel < MatrixOperations::Detail::kernelCount(); ++kernel) {
            KernelWidthInUse use(kernel);
            Matrix Q = A;
            QVector<double> d, e;
            MatrixOperations::tred2_multiThreaded(Q, d, e);
            Matrix vectors = A;
            QVector<double> lambda;
            QCOMPARE(MatrixOperations::eigenSym_multiThreaded(vectors, lambda), 0);
            // The first round only stores its results; the comparison below starts with kernel 1.
            if (kernel == 0) {
                firstQ = Q;
                firstD = d;
                firstE = e;
                firstVectors = vectors;
                firstLambda = lambda;
                continue;
            }
            const char *name = MatrixOperations::Detail::kernelName(kernel);
            // The sizes are compared first, because memcmp reads as many bytes as the first vector
            // holds.
            auto same = [](const QVector<double> &a, const QVector<double> &b) {
                return a.size() == b.size()
                    && std::memcmp(a.constData(), b.constData(), sizeof(double) * a.size()) == 0;
            };
            bool all = same(d, firstD) && same(e, firstE) && same(lambda, firstLambda);
            for (int i = 0; i < n; ++i)
                all = all && same(Q[i], firstQ[i]) && same(vectors[i], firstVectors[i]);
            QVERIFY2(all, qPrintable(QString("n = %1: %2 differs from %3")
                                         .arg(n)
                                         .arg(name)
                                         .arg(MatrixOperations::Detail::kernelName(0))));
        }
    }
}

void TestDecompositions::eigen()
{
    // [[2,1],[1,2]]: eigenvalues 3 and 1, eigenvectors (1,1)/√2 and (1,-1)/√2.
    Matrix a { { 2, 1 }, { 1, 2 } };
    QVector<double> lambda;
    QCOMPARE(MatrixOperations::eigenSym(a, lambda), 0);
    QCOMPARE(lambda.size(), 2);
    QVERIFY(std::fabs(lambda[0] - 3.0) < 1e-14 && std::fabs(lambda[1] - 1.0) < 1e-14);
    const double r = std::sqrt(0.5);
    // Eigenvectors stand in the columns and their sign is free. So the size of one component is
    // checked, then the relation between the two: equal in column 0, opposite in column 1.
    QVERIFY(std::fabs(std::fabs(a[0][0]) - r) < 1e-14 && std::fabs(a[0][0] - a[1][0]) < 1e-14);
    QVERIFY(std::fabs(std::fabs(a[0][1]) - r) < 1e-14 && std::fabs(a[0][1] + a[1][1]) < 1e-14);

    // Diagonal: sorted largest first, unit vectors up to sign.
    Matrix diagonal { { 1, 0, 0 }, { 0, 5, 0 }, { 0, 0, 3 } };
    QCOMPARE(MatrixOperations::eigenSym_multiThreaded(diagonal, lambda), 0);
    QVERIFY(maxAbsDifference(Matrix { lambda }, Matrix { { 5, 3, 1 } }) < 1e-14);
    // Column c is the unit vector belonging to the c-th largest eigenvalue. The largest, 5, sits
    // at index 1 of the diagonal, so column 0 has its 1 in row 1.
    const Matrix permutation { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } };
    Matrix absolute = diagonal;
    for (auto &row : absolute)
        for (double &v : row)
            v = std::fabs(v);
    QVERIFY(maxAbsDifference(absolute, permutation) < 1e-14);

    // k = 1: the largest eigenpair only; d and e are consumed.
    const Matrix A = randomSymmetric(6, 42u);
    Matrix q = A;
    QVector<double> d, e;
    MatrixOperations::tred2(q, d, e);
    // q goes in as the 6 × 6 matrix Q of the reduction, which carries the tridiagonal eigenvectors
    // back to those of A, and comes out as 6 rows of one column.
    QCOMPARE(MatrixOperations::eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix(d, e, 1, lambda, q), 0);
    QVERIFY(d.isEmpty() && e.isEmpty());
    QCOMPARE(lambda.size(), 1);
    QCOMPARE(q.size(), 6);
    for (const auto &row : q)
        QCOMPARE(row.size(), 1);
    Matrix all = A;
    QVector<double> allLambda;
    MatrixOperations::eigenSym(all, allLambda);
    QVERIFY(std::fabs(lambda[0] - allLambda[0]) < 1e-12);

    // Repeated eigenvalues keep their multiplicity: V·diag(2, 2, -1)·Vᵀ for an orthogonal V.
    Matrix v = randomMatrix(3, 3, 8u);
    MatrixOperations::orthogonalizeMatrix_inplace(v);
    const Matrix repeated = MatrixOperations::matrix_x_diagonalizedScalars_x_matrixTranspose(v, { 2, 2, -1 });
    Matrix r2 = repeated;
    MatrixOperations::eigenSym(r2, lambda);
    // Only the eigenvalues are compared: for the double eigenvalue 2 any orthonormal pair in its
    // plane is a valid answer, so the vectors are not unique.
    QVERIFY(maxAbsDifference(Matrix { lambda }, Matrix { { 2, 2, -1 } }) < 1e-13);
}

void TestDecompositions::eigenRandom_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("n");
    QTest::newRow("single") << false << 1 << 20;
    for (int threads : { 1, 2, 3, 8 })
        QTest::addRow("multi, %d threads", threads) << true << threads << 20;
    // Several panels of reflectors and blocks of the eigenvector product.
    QTest::newRow("single, 70") << false << 1 << 70;
    QTest::newRow("multi, 3 threads, 70") << true << 3 << 70;
}

void TestDecompositions::eigenRandom()
{
    QFETCH(bool, multi);
    QFETCH(int, threads);
    QFETCH(int, n);
    PoolSize pool(threads);
    const Matrix A = randomSymmetric(n, 2020u);
    Matrix Q = A;
    QVector<double> lambda;
    const int info = multi ? MatrixOperations::eigenSym_multiThreaded(Q, lambda)
                           : MatrixOperations::eigenSym(Q, lambda);
    QCOMPARE(info, 0);
    QCOMPARE(lambda.size(), n);
    for (int i = 1; i < n; ++i)
        QVERIFY(lambda[i] <= lambda[i - 1]);
    // Orthogonality is tested apart from the eigen equation, since A·Q = Q·Λ alone would also hold
    // for columns of the wrong length or for a repeated column.
    QVERIFY(maxAbsDifference(multiply(transposed(Q), Q), identity(n)) < 1e-10);
    // Scaling column c by lambda[c] forms Q·Λ. Comparing A·Q with it needs no reference vectors
    // and is unaffected by the sign of a column.
    Matrix QLambda = Q;
    for (auto &row : QLambda)
        for (int c = 0; c < n; ++c)
            row[c] *= lambda[c];
    QVERIFY(maxAbsDifference(multiply(A, Q), QLambda) < 1e-10);
}

void TestDecompositions::eigenAgainstQrIteration_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("n");
    // Past several panels, tiles and row blocks of the reduction and of the eigenvector product.
    QTest::newRow("single, 131") << false << 1 << 131;
    QTest::newRow("multi, 1 thread, 131") << true << 1 << 131;
    QTest::newRow("multi, 3 threads, 131") << true << 3 << 131;
}

// Norm-wise, relative to A: the eigenvalues against dsyev's, the residual and the orthogonality
// of the eigenvectors, each within 1e-12.
void TestDecompositions::eigenAgainstQrIteration()
{
    QFETCH(bool, multi);
    QFETCH(int, threads);
    QFETCH(int, n);
    PoolSize pool(threads);
    const Matrix A = randomSymmetric(n, 74u);
    std::vector<double> a;
    // LAPACK expects column-major storage and gets rows laid end to end here. That is the
    // transpose, which for a symmetric matrix is the same matrix.
    for (const auto &row : A)
        a.insert(a.end(), row.begin(), row.end());
    std::vector<double> w(static_cast<size_t>(n));
    const char jobz = 'N';
    const char uplo = 'U';
    // An lwork of -1 asks dsyev for its best workspace size, which it returns in the first work
    // element, here query. No eigenvalues are computed by that call; the second one does the work.
    // The trailing 1, 1 are the lengths of the two character arguments.
    int lwork = -1;
    int info = 0;
    double query = 0.0;
    dsyev_(&jobz, &uplo, &n, a.data(), &n, w.data(), &query, &lwork, &info, 1, 1);
    lwork = static_cast<int>(query);
    std::vector<double> work(static_cast<size_t>(lwork));
    dsyev_(&jobz, &uplo, &n, a.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
    QCOMPARE(info, 0);

    Matrix Q = A;
    QVector<double> lambda;
    QCOMPARE(multi ? MatrixOperations::eigenSym_multiThreaded(Q, lambda)
                   : MatrixOperations::eigenSym(Q, lambda),
        0);
    const double norm = frobenius(A);
    QVector<double> reference(n);
    // Reverses the order to match the library's largest-first eigenvalues: for n = 131 and c = 0
    // it reads w[130].
    for (int c = 0; c < n; ++c)
        reference[c] = w[static_cast<size_t>(n - 1 - c)]; // ascending from LAPACK
    QVERIFY(frobenius(difference(Matrix { lambda }, Matrix { reference })) <= 1e-12 * norm);
    Matrix QLambda = Q;
    for (auto &row : QLambda)
        for (int c = 0; c < n; ++c)
            row[c] *= lambda[c];
    QVERIFY(frobenius(difference(multiply(A, Q), QLambda)) <= 1e-12 * norm);
    // No factor of norm here, because QᵀQ does not depend on the scale of A.
    QVERIFY(frobenius(difference(multiply(transposed(Q), Q), identity(n))) <= 1e-12);
}

void TestDecompositions::noHang_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("pool of one") << "one";
    QTest::newRow("pool threads all blocked") << "blocked";
    QTest::newRow("called from a pool task") << "inside";
}

// Large enough for the blocked forms to hand their panels to the pool.
void TestDecompositions::noHang()
{
    QFETCH(QString, situation);
    const int n = 70;
    const Matrix A = randomSymmetric(n, 77u);
    // Returns a bool instead of using QVERIFY, since that macro returns from the function it
    // stands in and so would leave just the lambda, not the test.
    auto reduceAndDecompose = [&]() {
        Matrix q = A;
        QVector<double> d, e;
        MatrixOperations::tred2_multiThreaded(q, d, e);
        bool ok = maxAbsDifference(multiply(transposed(q), q), identity(n)) < 1e-10;
        Matrix v = A;
        QVector<double> lambda;
        ok = ok && MatrixOperations::eigenSym_multiThreaded(v, lambda) == 0 && lambda.size() == n;
        Matrix vLambda = v;
        for (auto &row : vLambda)
            for (int c = 0; c < n; ++c)
                row[c] *= lambda[c];
        return ok && maxAbsDifference(multiply(A, v), vLambda) < 1e-10;
    };
    // Starts as false, so the final check also fails if the work was never carried out.
    std::atomic<bool> ok { false };
    if (situation == "one") {
        PoolSize pool(1);
        QVERIFY(finishesWithin(HangGuard::ms, [&]() { ok = reduceAndDecompose(); }));
    } else if (situation == "blocked") {
        PoolSize pool(3);
        QSemaphore release;
        QSemaphore started;
        FunctionsForMultiThreading::TaskHandOff handOff;
        QList<QFuture<void>> blockers;
        for (int i = 0; i < 3; ++i)
            blockers << handOff.run([&]() {
                // Each blocker reports that it has started and then stays in the next call. Three
                // permits in started therefore mean three tasks held at the same time. The limit
                // of 60 seconds ends a blocker even if no permit arrives.
                started.release();
                release.tryAcquire(1, 60000);
            });
        QVERIFY(started.tryAcquire(3, 10000));
        // The outcome is stored and checked only after the cleanup. A QVERIFY here would return on
        // failure while the blockers still use the local semaphores by reference.
        const bool finished = finishesWithin(HangGuard::ms, [&]() { ok = reduceAndDecompose(); });
        release.release(3);
        for (QFuture<void> &f : blockers)
            f.waitForFinished();
        handOff.collect();
        QVERIFY(finished);
    } else {
        // The outer task waits for inner work handed to the same small pool it occupies, which
        // would deadlock if each level merely waited for a free thread.
        PoolSize pool(2);
        QVERIFY(finishesWithin(HangGuard::ms, [&]() {
            bool inner = false;
            FunctionsForMultiThreading::TaskHandOff outerHandOff;
            outerHandOff.run([&]() { inner = reduceAndDecompose(); }).waitForFinished();
            outerHandOff.collect();
            // inner is an ordinary bool, so it is read only after the task that writes it has been
            // waited for.
            ok = inner;
        }));
    }
    QVERIFY(ok);
}

// Covers a tall and a wide matrix. Both use the thin form, with k = min(m, n): for 3 × 2, U is 3 ×
// 2, S has 2 values and VT is 2 × 2.
void TestDecompositions::svd()
{
    for (const Matrix &A : { randomMatrix(3, 2, 1u), randomMatrix(2, 3, 2u) }) {
        const int m = A.size();
        const int n = A.at(0).size();
        const int k = std::min(m, n);
        Matrix U, VT;
        QVector<double> S;
        QCOMPARE(MatrixOperations::singularValueDecomposition(A, U, S, VT), 0);
        QCOMPARE(U.size(), m);
        QCOMPARE(U.at(0).size(), k);
        QCOMPARE(S.size(), k);
        QCOMPARE(VT.size(), k);
        QCOMPARE(VT.at(0).size(), n);
        for (int i = 1; i < k; ++i)
            QVERIFY(S[i] <= S[i - 1]);
        // Scales the columns of U by S, so that one more product with VT has to give back A.
        Matrix US = U;
        for (auto &row : US)
            for (int c = 0; c < k; ++c)
                row[c] *= S[c];
        QVERIFY(maxAbsDifference(multiply(US, VT), A) < 1e-14);
    }
    // Column-major conversion: element [r][c] = array[r + c·rows].
    const double array[] = { 1, 2, 3, 4, 5, 6 };
    // For two rows, element [1][2] is array[1 + 2·2] = 6 and [0][1] is array[2] = 3.
    QVERIFY(MatrixOperations::columnMajorOrderArrayToMatrix(array, 2, 3)
            == (Matrix { { 1, 3, 5 }, { 2, 4, 6 } }));
    QVERIFY(MatrixOperations::columnMajorOrderArrayToMatrix(array, 0, 3).isEmpty());
    // Zero columns still leave two rows, each empty, whereas zero rows above give an empty matrix.
    QVERIFY(MatrixOperations::columnMajorOrderArrayToMatrix(array, 2, 0) == Matrix(2));
}

void TestDecompositions::orthogonalize()
{
    // Rank 1: the outer product of (1, 2, 3) and (1, -1, 2).
    Matrix rank1 { { 1, -1, 2 }, { 2, -2, 4 }, { 3, -3, 6 } };
    // Begins at -1 so that the 0 expected below must have been written by the call.
    int info = -1;
    MatrixOperations::orthogonalizeMatrix_inplace(rank1, &info);
    QCOMPARE(info, 0);
    QCOMPARE(rank1.size(), 3);
    // The number of columns drops to the rank: three dependent columns shrink to a single one.
    QCOMPARE(rank1.at(0).size(), 1);
    // The column spans (1, 2, 3)/√14.
    QVERIFY(std::fabs(std::fabs(rank1[1][0]) - 2.0 / std::sqrt(14.0)) < 1e-14);

    Matrix full = randomMatrix(4, 3, 77u);
    MatrixOperations::orthogonalizeMatrix_inplace(full);
    QCOMPARE(full.size(), 4);
    QCOMPARE(full.at(0).size(), 3);
    QVERIFY(maxAbsDifference(multiply(transposed(full), full), identity(3)) < 1e-14);

    Matrix zero(3, QVector<double>(3, 0.0));
    MatrixOperations::orthogonalizeMatrix_inplace(zero);
    // Rank 0 keeps the three rows but leaves them without columns.
    QVERIFY(zero == Matrix(3));
}

void TestDecompositions::power()
{
    for (bool multi : { false, true }) {
        // The explicit return type passes on the reference; without it the lambda would return a
        // copy of the matrix on each call.
        auto raise = [multi](Matrix &m, double p, int *info) -> Matrix & {
            return multi ? MatrixOperations::mPower_inplace_multiThreaded(m, p, info)
                         : MatrixOperations::mPower_inplace(m, p, info);
        };
        // Symmetric positive definite: B·Bᵀ + 4·I.
        const Matrix B = randomMatrix(5, 5, 55u);
        Matrix A = multiply(B, transposed(B));
        for (int i = 0; i < 5; ++i)
            A[i][i] += 4.0;
        int info = -1;
        Matrix p1 = A;
        raise(p1, 1.0, &info);
        QCOMPARE(info, 0);
        QVERIFY(maxAbsDifference(p1, A) < 1e-12 * maxAbs(A));
        Matrix inverse = A;
        raise(inverse, -1.0, &info);
        QVERIFY(maxAbsDifference(multiply(A, inverse), identity(5)) < 1e-12);
        Matrix I = identity(4);
        // Also exercises the call without an info pointer. Any power of the identity is the
        // identity.
        raise(I, -0.5, nullptr);
        QVERIFY(maxAbsDifference(I, identity(4)) < 1e-14);
        // Eigenvalues 3 and -1: the square root has NaN.
        Matrix negative { { 1, 2 }, { 2, 1 } };
        // The power acts on the eigenvalues, and -1 to the power 0.5 is NaN, which spreads into
        // the elements when the matrix is put together again.
        raise(negative, 0.5, &info);
        bool hasNaN = false;
        for (const auto &row : negative)
            for (double v : row)
                hasNaN = hasNaN || std::isnan(v);
        QVERIFY(hasNaN);
    }
}

void TestDecompositions::failureReachesCaller()
{
    const Matrix withNaN { { 1, 2 }, { std::nan(""), 4 }, { 5, 6 } };
    // U and VT start with recognizable contents, so the comparisons below show that a failed
    // decomposition leaves its outputs alone.
    Matrix U { { 42 } };
    Matrix VT { { 43 } };
    QVector<double> S;
    const int info = MatrixOperations::singularValueDecomposition(withNaN, U, S, VT);
    QVERIFY(info != 0);
    QVERIFY(U == (Matrix { { 42 } }));
    QVERIFY(VT == (Matrix { { 43 } }));
    Matrix m = withNaN;
    // Starts at 0, the code for success, so the failure has to be written by the call. It must be
    // the same code the decomposition returned, while the matrix ends up empty.
    int reported = 0;
    MatrixOperations::orthogonalizeMatrix_inplace(m, &reported);
    QCOMPARE(reported, info);
    QVERIFY(m.isEmpty());
}

void TestDecompositions::eigenpairCountOutsideRange_data()
{
    QTest::addColumn<int>("k");
    QTest::newRow("none") << 0;
    QTest::newRow("negative") << -1;
    QTest::newRow("one more than n") << 5;
    QTest::newRow("far more than n") << 400;
}

// A count outside 1 to n is refused: lambda is emptied and q kept, yet d and e are consumed as on
// success. With n = 4, k = 0 gives IL = 5 and k = 5 gives IL = 0, both outside 1 to 4.
void TestDecompositions::eigenpairCountOutsideRange()
{
    QFETCH(int, k);
    const Matrix A = randomSymmetric(4, 7u);
    Matrix q = A;
    QVector<double> d, e;
    MatrixOperations::tred2(q, d, e);
    const Matrix qBefore = q;
    // Filled beforehand, so that an empty lambda afterwards proves it was cleared.
    QVector<double> lambda { 1, 2 };
    // -8: LAPACK's own code for an illegal IL = n - k + 1.
    const int info
            = MatrixOperations::eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix(d, e, k, lambda, q);
    QCOMPARE(info, -8);
    QVERIFY(lambda.isEmpty());
    QVERIFY(q == qBefore);
    QVERIFY(d.isEmpty() && e.isEmpty());
}

void TestDecompositions::randomFillAndColumns()
{
    Matrix m(30, QVector<double>(20, 0.0));
    // Shares its data with m until one of them is written. The later check that it still holds
    // zeros shows that the fill detaches m first.
    const Matrix copy = m;
    // The fill returns the very matrix it was given, not a copy, so calls can be chained.
    QVERIFY(&MatrixOperations::fillMatrixWithRandomNumbersFromUniformRealDistribution(m, -1.0, 2.0) == &m);
    QCOMPARE(m.size(), 30);
    for (const auto &row : m) {
        QCOMPARE(row.size(), 20);
        for (double v : row)
            QVERIFY(v >= -1.0 && v <= 2.0);
    }
    QVERIFY(copy == Matrix(30, QVector<double>(20, 0.0)));
    QTest::qSleep(2);
    Matrix other(30, QVector<double>(20, 0.0));
    MatrixOperations::fillMatrixWithRandomNumbersFromUniformRealDistribution(other, -1.0, 2.0);
    // Two fills without a seed must not repeat the same numbers.
    QVERIFY(other != m);
    Matrix same(2, QVector<double>(3, 0.0));
    // An empty interval is allowed and yields its one value in each element.
    MatrixOperations::fillMatrixWithRandomNumbersFromUniformRealDistribution(same, 4.0, 4.0);
    QVERIFY(same == Matrix(2, QVector<double>(3, 4.0)));

    const Matrix M { { 1, 2, 3 }, { 4, 5, 6 } };
    // Column indexes may come in any order and may repeat; the result follows the list, so column
    // 2 appears twice.
    QVERIFY(MatrixOperations::subMatrixBasedOnColumnIndexes(M, { 2, 0, 2 })
            == (Matrix { { 3, 1, 3 }, { 6, 4, 6 } }));
    QVERIFY(MatrixOperations::columnVector(M, 1) == (QVector<double> { 2, 5 }));
    QVERIFY(MatrixOperations::columnVector(Matrix(), 0).isEmpty());
}

void TestDecompositions::seededRandomFill()
{
    // By hand from the generator: seed 1 draws 48271, 182605794, ... and each element is
    // ((x2 - 1) * 2147483646 + (x1 - 1)) / 2147483646^2 - 0.5.
    Matrix m(2, QVector<double>(3, 0.0));
    const Matrix shared = m;
    QVERIFY(&MatrixOperations::fillMatrixWithRandomNumbersFromUniformRealDistribution(m, -0.5, 0.5, 1u)
            == &m);
    // The second draw carries the weight: (182605794 - 1) / 2147483646 is about 0.0850324, and
    // subtracting 0.5 gives -0.4149676. The first draw merely adds digits far behind.
    QCOMPARE(m[0][0], -0.41496755128256635);
    QCOMPARE(m[0][1], 0.39161127730485756);
    QVERIFY(shared == Matrix(2, QVector<double>(3, 0.0)));
    for (const auto &row : m)
        for (double v : row)
            QVERIFY(v >= -0.5 && v <= 0.5);

    // The seed is reduced mod 2^31 - 1 and 0 becomes 1.
    for (const std::uint32_t seed : { 0u, 2147483647u }) {
        // Both seeds end up as 1, since 2147483647 mod 2147483647 is 0 and 0 is replaced, so the
        // fill must equal the one from seed 1 exactly.
        Matrix same(2, QVector<double>(3, 0.0));
        MatrixOperations::fillMatrixWithRandomNumbersFromUniformRealDistribution(same, -0.5, 0.5, seed);
        QVERIFY(same == m);
    }
    Matrix other(2, QVector<double>(3, 0.0));
    MatrixOperations::fillMatrixWithRandomNumbersFromUniformRealDistribution(other, -0.5, 0.5, 2u);
    QVERIFY(other != m);
}

// Supplies a main function that needs no display. The moc output is included after it because the
// class with Q_OBJECT is defined in a source file, and the generated code needs to see that
// definition.
QTEST_GUILESS_MAIN(TestDecompositions)
#include "tst_decompositions.moc"
