/*
 * Checks the building blocks of the FastICA estimation one call at a time: the preparation of a
 * run, the update of B, the convergence test and the step-size control. The update tests run the
 * same input through the calling-thread and the pool executor and compare B with values worked out
 * by hand or with updateByFormula, which computes the update in plain loops. The step-size tests
 * drive a StepState through chosen iterations and look at the returned step, the active code and
 * the warning. Tests that change the thread count of the global pool save the old count first,
 * because the pool is shared by the whole program.
 */
#include "fasticaestimation.h"
#include "hangguard.h"
#include "matrixoperations.h"

#include "finisheswithin.h"

#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>
#include <random>
#include <vector>

using Rows = QVector<QVector<double>>;
using FastICAEstimation::Executor;

namespace {

// Z of 3 components over 8 samples, and an orthonormal B: rotations about two axes.
Rows fixtureZ()
{
    // The rows are neither white nor all centred (the second one sums to 1), which the update
    // formulas do not require. It also keeps terms from cancelling by symmetry.
    return { { 0.9, -1.2, 0.3, 1.7, -0.4, -0.8, 1.1, -1.6 },
             { -0.5, 0.6, 1.4, -1.1, 0.2, 1.3, -0.9, 0.0 },
             { 1.2, 0.1, -1.3, 0.4, -1.5, 0.7, 0.8, -0.4 } };
}

Rows rotatedB()
{
    // A product of two rotations is itself orthonormal, so no decorrelation is needed before B
    // goes into an update.
    const double a = 0.3, b = 0.7;
    const Rows rz { { std::cos(a), -std::sin(a), 0 }, { std::sin(a), std::cos(a), 0 }, { 0, 0, 1 } };
    const Rows rx { { 1, 0, 0 }, { 0, std::cos(b), -std::sin(b) }, { 0, std::sin(b), std::cos(b) } };
    // The elements have to start at 0 because the loops below add to them.
    Rows B(3, QVector<double>(3, 0.0));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                B[i][j] += rz[i][k] * rx[k][j];
    return B;
}

// Picks samples in the order given, so the result has one column per index and a repeated index
// repeats its column. Each index must lie within the rows of Z.
Rows columns(const Rows &Z, const QList<int> &indexes)
{
    Rows result(Z.size());
    for (int i = 0; i < Z.size(); ++i)
        for (int t : indexes)
            result[i].append(Z[i][t]);
    return result;
}

// Takes the width from the first row, so all rows must be equally long. A matrix without rows
// gives one without rows.
Rows transposed(const Rows &M)
{
    Rows T(M.isEmpty() ? 0 : M[0].size(), QVector<double>(M.size()));
    for (int i = 0; i < M.size(); ++i)
        for (int j = 0; j < M[i].size(); ++j)
            T[j][i] = M[i][j];
    return T;
}

// The update as the FastICA fixed-point formulas state it, in plain loops: basic
// B' = Z·g(Y)/N − B·diag(s)/N; stabilised B' = B + (mu·B·(Yᵀg(Y) − diag β))·diag(1/(β − s)),
// with Y = ZᵀB, s_j = Σ g′(Y_tj) and β_j = Σ Y_tj·g(Y_tj). With fused, each term of Y and of
// Z·g(Y) is added with its product in one rounding (std::fma), in the same order.
Rows updateByFormula(int code, const Rows &Z, const Rows &B, double mu, bool fused = false)
{
    const int c = B.size();
    const int N = Z[0].size();
    // The tens digit selects the contrast and an odd code the stabilised form: 23 gives contrast 2
    // (tanh) and 23 % 2 = 1. The subset offset of 2 changes nothing here, since callers pass a Z
    // that already holds just the chosen samples. Any contrast outside 1 to 3 falls to y², so the
    // codes must be valid ones.
    const int contrast = code / 10;
    auto g = [contrast](double y) {
        switch (contrast) {
        case 1: return y * y * y;
        case 2: return std::tanh(y);
        case 3: return y * std::exp(-y * y / 2);
        default: return y * y;
        }
    };
    // Two derivatives are replaced by their means for white, centred data and orthonormal B: 3y²
    // by 3, as y² averages 1, and 2y by 0, as y averages 0. For contrast 1 the sum s is then 3N,
    // which makes the basic update subtract exactly 3B.
    auto gPrime = [contrast](double y) {
        switch (contrast) {
        case 1: return 3.0;
        case 2: return 1 - std::tanh(y) * std::tanh(y);
        case 3: return (1 - y * y) * std::exp(-y * y / 2);
        default: return 0.0;
        }
    };
    // One row per sample and one column per component, the layout of ZᵀB. The additions run over k
    // in ascending order from 0, which the bitwise comparison of the skewness update depends on.
    Rows Y(N, QVector<double>(c, 0.0));
    for (int t = 0; t < N; ++t)
        for (int j = 0; j < c; ++j)
            for (int k = 0; k < c; ++k)
                Y[t][j] = fused ? std::fma(Z[k][t], B[k][j], Y[t][j]) : Y[t][j] + Z[k][t] * B[k][j];
    // Column sums over the samples, gathered in long double so that, where that type is wider than
    // double, the reference adds little rounding of its own.
    QVector<double> s(c), beta(c);
    for (int j = 0; j < c; ++j) {
        long double sj = 0, bj = 0;
        for (int t = 0; t < N; ++t) {
            sj += gPrime(Y[t][j]);
            bj += Y[t][j] * g(Y[t][j]);
        }
        s[j] = double(sj);
        beta[j] = double(bj);
    }
    Rows result(c, QVector<double>(c, 0.0));
    // The basic form does not use mu. For contrast 4 the sum s is 0, so the subtraction leaves t /
    // N unchanged and the element is a chain of multiply-adds followed by one division.
    if (code % 2 == 0) {
        for (int i = 0; i < c; ++i)
            for (int j = 0; j < c; ++j) {
                double t = 0;
                for (int r = 0; r < N; ++r)
                    t = fused ? std::fma(Z[i][r], g(Y[r][j]), t) : t + Z[i][r] * g(Y[r][j]);
                result[i][j] = t / N - B[i][j] * s[j] / N;
            }
        return result;
    }
    // The diagonal of Yᵀg(Y) is the same sum as beta, so subtracting beta leaves it at about 0.
    // Only the off-diagonal elements, the remaining dependence between components, move B.
    Rows M(c, QVector<double>(c, 0.0));
    for (int a = 0; a < c; ++a)
        for (int b = 0; b < c; ++b) {
            for (int t = 0; t < N; ++t)
                M[a][b] += Y[t][a] * g(Y[t][b]);
            if (a == b)
                M[a][b] -= beta[a];
        }
    for (int i = 0; i < c; ++i)
        for (int j = 0; j < c; ++j) {
            // Column j of the increment is divided by its own beta[j] − s[j]. If that is 0, the
            // floating-point division yields an infinity or NaN, which goes into the result
            // unchecked.
            double p = 0;
            for (int k = 0; k < c; ++k)
                p += mu * B[i][k] * M[k][j];
            result[i][j] = B[i][j] + p / (beta[j] - s[j]);
        }
    return result;
}

// The tolerance is relative to the largest expected element, not to each one, so elements that
// nearly cancel are not held to their own tiny size. If every expected element is 0, the match
// must be exact. A NaN in the actual matrix fails, as comparisons with it are false. A failed
// check returns from this helper only, and the caller carries on.
void compareRelative(const Rows &actual, const Rows &expected, double tolerance)
{
    QCOMPARE(actual.size(), expected.size());
    double scale = 0;
    for (const auto &row : expected)
        for (double x : row)
            scale = std::max(scale, std::abs(x));
    // The size checks return on a mismatch, so the indexing that follows stays within both
    // matrices.
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(actual[i].size(), expected[i].size());
        for (int j = 0; j < expected[i].size(); ++j)
            QVERIFY2(std::abs(actual[i][j] - expected[i][j]) <= tolerance * scale,
                     qPrintable(QString("(%1, %2): %3 vs %4")
                                        .arg(i).arg(j)
                                        .arg(actual[i][j], 0, 'g', 17)
                                        .arg(expected[i][j], 0, 'g', 17)));
    }
}

// A multiple of the identity: x goes on the diagonal, as in the hand-computed results.
Rows identity(int c, double x = 1.0)
{
    Rows I(c, QVector<double>(c, 0.0));
    for (int i = 0; i < c; ++i)
        I[i][i] = x;
    return I;
}

} // namespace

class TestFastICAEstimation : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot once for every row that the slot of the same name with _data added to
    // its table.
    void prepare_data();
    void prepare();
    void handUpdate_data();
    void handUpdate();
    void skewnessStabilisedWithZeroBetaGivesNaN();
    void formulaUpdate_data();
    void formulaUpdate();
    void poolFormOnManySamples_data();
    void poolFormOnManySamples();
    void skewnessUpdateKeepsEachSumsOrder_data();
    void skewnessUpdateKeepsEachSumsOrder();
    void poolFormFinishesOnABusyPool();
    void fineTuningStepAddsOneHundredthOfTheIncrement();
    void unknownCodeChangesNothing();
    void convergenceTestOfEachForm();
    void strokeRestore_data();
    void strokeRestore();
    void strokeAndTakingLong();
    void searchTimeConstantSchedule();
};

void TestFastICAEstimation::prepare_data()
{
    QTest::addColumn<int>("m");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("mu0");
    QTest::addColumn<bool>("stabilizationMode");
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("proportion");
    // The columns ms and startCode are expected results, as is proportion; the ones before them
    // are the arguments, where p is the proportion asked for.
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("startCode");

    // With 800 samples the proportion of 0.5 is raised to 1, and a run over all samples keeps the
    // plain code 10.
    QTest::newRow("few samples, all used") << 800 << 0.5 << 1.0 << false << 10 << 1.0 << 800 << 10;
    // 0.1 of 5000 would be 500 samples, so the proportion is raised to 1000 / 5000 = 0.2. Working
    // on a subset adds 2 to the code: 10 becomes 12.
    QTest::newRow("subset of 1000") << 5000 << 0.1 << 1.0 << false << 10 << 0.2 << 1000 << 12;
    // 1000/1062 · 1062 is 999.99999999999989 in double arithmetic.
    QTest::newRow("raised proportion floors to 999")
            << 1062 << 0.5 << 1.0 << false << 30 << 1000.0 / 1062 << 999 << 32;
    // 0.1 of 20000 is 2000 samples, enough to leave the proportion alone. The code gets 1 for
    // stabilisation and 2 for the subset: 20 becomes 23.
    QTest::newRow("mu below 1 stabilises")
            << 20000 << 0.1 << 0.75 << false << 20 << 0.1 << 2000 << 23;
    // A proportion of 1 means no subset, so only the 1 for stabilisation is added: 40 becomes 41.
    QTest::newRow("stabilisation asked with mu 1")
            << 1000 << 1.0 << 1.0 << true << 40 << 1.0 << 1000 << 41;
}

void TestFastICAEstimation::prepare()
{
    QFETCH(int, m);
    QFETCH(double, p);
    QFETCH(double, mu0);
    QFETCH(bool, stabilizationMode);
    QFETCH(int, code);
    QFETCH(double, proportion);
    QFETCH(int, ms);
    QFETCH(int, startCode);

    const FastICAEstimation::Preparation prep =
            FastICAEstimation::prepare(m, p, mu0, stabilizationMode, code);
    QCOMPARE(prep.proportion, proportion);
    QCOMPARE(prep.subsetSize, ms);
    QCOMPARE(prep.startCode, startCode);
    // Any mu0 other than exactly 1 turns stabilisation on, because the basic update has no step
    // size to scale.
    QCOMPARE(prep.stabilization, stabilizationMode || mu0 != 1.0);
    // The fine-tuning code is stabilised but carries no subset offset: a run that starts with code
    // 12 fine-tunes with 11, on all samples.
    QCOMPARE(prep.finetuneCode, code + 1);
    QCOMPARE(prep.finetuneMu, 0.01 * mu0);
}

void TestFastICAEstimation::handUpdate_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("diagonal");

    // Z = [[1, −1, 1, −1], [1, 1, −1, −1]] and B = I: Y = Zᵀ holds ±1 and Z·Zᵀ = 4·I.
    const double t = std::tanh(1.0);
    // Y³ = Y for values of ±1, so Z·Y³ / 4 = I, and subtracting 3I leaves −2 on the diagonal.
    QTest::newRow("10: I - 3I") << 10 << -2.0;
    QTest::newRow("20: tanh 1 - (1 - tanh^2 1)") << 20 << t - (1 - t * t);
    // The derivative contains the factor 1 − y², which is 0 at y = ±1, so only the first term is
    // left.
    QTest::newRow("30: e^-1/2, derivative sum 0") << 30 << std::exp(-0.5);
    QTest::newRow("40: rows of Z sum to 0") << 40 << 0.0;
    // The rows of Z are orthogonal, so M has no off-diagonal elements and its diagonal cancels
    // against beta. The increment is 0 and B stays I. Code 41 is not in this list because its
    // divisor is 0 here; it has a test of its own.
    QTest::newRow("11: M = 0") << 11 << 1.0;
    QTest::newRow("21: M = 0") << 21 << 1.0;
    QTest::newRow("31: M = 0") << 31 << 1.0;
}

void TestFastICAEstimation::handUpdate()
{
    QFETCH(int, code);
    QFETCH(double, diagonal);

    const Rows Z { { 1, -1, 1, -1 }, { 1, 1, -1, -1 } };
    for (Executor executor : { Executor::callingThread, Executor::pool }) {
        // The update overwrites B, so each executor needs a fresh start matrix.
        Rows B = identity(2);
        FastICAEstimation::update(executor, code, Z, transposed(Z), B, 1.0);
        compareRelative(B, identity(2, diagonal), 1e-15);
    }
}

void TestFastICAEstimation::skewnessStabilisedWithZeroBetaGivesNaN()
{
    // Y holds ±1 with column sums 0: β = Σ Y³ = 0 gives d = ∞, and M = Z·Y² = 0 gives 0·∞.
    const Rows Z { { 1, -1, 1, -1 }, { 1, 1, -1, -1 } };
    for (Executor executor : { Executor::callingThread, Executor::pool }) {
        Rows B = identity(2);
        FastICAEstimation::update(executor, 41, Z, transposed(Z), B, 1.0);
        // Off-diagonal elements turn NaN as well, since each column is multiplied by its infinite
        // factor. The elements are checked singly because NaN never compares equal, not even to an
        // expected NaN.
        for (const auto &row : B)
            for (double x : row)
                QVERIFY(std::isnan(x));
    }
}

void TestFastICAEstimation::formulaUpdate_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("mu");
    // Gives the 16 codes 10 to 13, 20 to 23, 30 to 33 and 40 to 43. Odd codes run at mu 0.75 so
    // that a missing or doubled factor shows; even codes ignore mu.
    for (int contrast = 10; contrast <= 40; contrast += 10)
        for (int form = 0; form < 4; ++form)
            QTest::addRow("%d", contrast + form) << contrast + form << (form & 1 ? 0.75 : 1.0);
}

void TestFastICAEstimation::formulaUpdate()
{
    QFETCH(int, code);
    QFETCH(double, mu);

    const Rows Z = fixtureZ();
    // Subset codes see the columns of an injected order; their N is the subset's size.
    const Rows Zs = code % 10 >= 2 ? columns(Z, { 6, 1, 3, 0, 7 }) : Z;
    // The reference depends on neither executor nor thread count, so one result serves all four
    // combinations below.
    const Rows expected = updateByFormula(code, Zs, rotatedB(), mu);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int saved = pool->maxThreadCount();
    for (int threads : { 1, 8 }) {
        pool->setMaxThreadCount(threads);
        for (Executor executor : { Executor::callingThread, Executor::pool }) {
            Rows B = rotatedB();
            FastICAEstimation::update(executor, code, Zs, transposed(Zs), B, mu);
            compareRelative(B, expected, 1e-12);
        }
    }
    // A failed comparison returns only from compareRelative, so this restore is reached in that
    // case too.
    pool->setMaxThreadCount(saved);
}

namespace {

// Three rows of 3000 samples: enough for the pool form to split the samples into many items and
// the column sums into eight blocks.
Rows manySamples()
{
    // The seed makes the data repeat from run to run. Another standard library may map the
    // engine's output to other values, which does no harm, as the expected matrices are computed
    // from the same data.
    std::mt19937 engine(5);
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    Rows Z(3, QVector<double>(3000));
    for (auto &row : Z)
        for (double &x : row)
            x = value(engine);
    return Z;
}

} // namespace

void TestFastICAEstimation::poolFormOnManySamples_data()
{
    // Uses the same 16 codes and step sizes; the columns and rows go into the table of the test
    // now being prepared.
    formulaUpdate_data();
}

void TestFastICAEstimation::poolFormOnManySamples()
{
    QFETCH(int, code);
    QFETCH(double, mu);

    const Rows Z = manySamples();
    QList<int> order;
    // Yields 1000 distinct indexes, because 7 and 3000 have no common factor. They jump back on
    // passing 3000 (t = 429 gives 3003 % 3000 = 3), so the subset is not in ascending order.
    for (int t = 0; t < 3000; t += 3)
        order.append((t * 7) % 3000);
    const Rows Zs = code % 10 >= 2 ? columns(Z, order) : Z;
    const Rows expected = updateByFormula(code, Zs, rotatedB(), mu);
    // The calling-thread result is first checked against the formula, with a wider tolerance for
    // sums over up to 3000 samples. It then serves as the closer yardstick for the pool form.
    Rows single = rotatedB();
    FastICAEstimation::update(Executor::callingThread, code, Zs, transposed(Zs), single, mu);
    compareRelative(single, expected, 1e-10);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int saved = pool->maxThreadCount();
    pool->setMaxThreadCount(8);
    Rows B = rotatedB();
    FastICAEstimation::update(Executor::pool, code, Zs, transposed(Zs), B, mu);
    pool->setMaxThreadCount(saved);
    // Only the order in which the pool adds the block partials of its column sums differs.
    compareRelative(B, single, 1e-12);
}

void TestFastICAEstimation::skewnessUpdateKeepsEachSumsOrder_data()
{
    QTest::addColumn<int>("components");
    QTest::addColumn<int>("samples");
    // Component counts below, at and past the vector widths; sample counts past the stretches
    // in which the products walk the samples, odd and even.
    const QList<QPair<int, int>> shapes { { 1, 7 },    { 2, 1 },    { 3, 300 }, { 5, 513 },
                                         { 7, 64 },   { 8, 257 },  { 9, 129 }, { 13, 600 },
                                         { 16, 255 }, { 17, 2 },   { 20, 777 }, { 23, 301 } };
    for (const auto &shape : shapes)
        QTest::addRow("%d x %d", shape.first, shape.second) << shape.first << shape.second;
}

// The plain skewness update is nothing but multiply-adds and one division: the formula's loops,
// which add every element's terms in index order from 0, each fused with its product by std::fma
// as the kernels fuse them, give the same bits.
void TestFastICAEstimation::skewnessUpdateKeepsEachSumsOrder()
{
    QFETCH(int, components);
    QFETCH(int, samples);

    // All sample counts are below 1000, so every shape gets its own seed: 3 x 300 gives 3300.
    std::mt19937 engine(components * 1000 + samples);
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    Rows Z(components, QVector<double>(samples));
    for (auto &row : Z)
        for (double &x : row)
            x = value(engine);
    Rows B0(components, QVector<double>(components));
    for (auto &row : B0)
        for (double &x : row)
            x = value(engine);
    // Code 40 has a derivative sum of 0 and y² as its function, so no library function such as
    // tanh and no separately added column sum can bring in a different rounding.
    const Rows expected = updateByFormula(40, Z, B0, 1.0, true);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int saved = pool->maxThreadCount();
    for (int threads : { 1, 8 }) {
        pool->setMaxThreadCount(threads);
        for (Executor executor : { Executor::callingThread, Executor::pool }) {
            Rows B = B0;
            FastICAEstimation::update(executor, 40, Z, transposed(Z), B, 1.0);
            // Compared with == because QCOMPARE on doubles accepts small relative differences and
            // would hide a changed last bit.
            for (int i = 0; i < components; ++i)
                for (int j = 0; j < components; ++j)
                    QVERIFY2(B[i][j] == expected[i][j],
                             qPrintable(QString("%1 threads, (%2, %3): %4 vs %5")
                                                .arg(threads).arg(i).arg(j)
                                                .arg(B[i][j], 0, 'g', 17)
                                                .arg(expected[i][j], 0, 'g', 17)));
        }
    }
    pool->setMaxThreadCount(saved);
}

void TestFastICAEstimation::poolFormFinishesOnABusyPool()
{
    // Eight pool-form updates from eight pool tasks hold every pool thread, so none of them gets
    // a helper: each must do all of its stages in its own thread.
    const Rows Z = manySamples();
    const Rows ZT = transposed(Z);
    // The pool results are measured against the calling-thread form, which does not depend on free
    // pool threads.
    Rows expected = rotatedB();
    FastICAEstimation::update(Executor::callingThread, 21, Z, ZT, expected, 0.75);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int saved = pool->maxThreadCount();
    pool->setMaxThreadCount(8);
    FunctionsForMultiThreading::TaskHandOff handOff;
    // Sized before the tasks start, so nothing reallocates while they write. Each task writes only
    // its own element, and indexing a std::vector does not detach as a Qt container's can, so no
    // lock is needed.
    std::vector<Rows> results(8);
    QList<QFuture<void>> futures;
    for (int k = 0; k < 8; ++k)
        futures.append(handOff.run([&Z, &ZT, &results, k]() {
            Rows B = rotatedB();
            FastICAEstimation::update(Executor::pool, 21, Z, ZT, B, 0.75);
            results[k] = B;
        }));
    // The call stands before && so that every future is waited for, even after an earlier one has
    // timed out.
    bool finished = true;
    for (const QFuture<void> &future : futures)
        finished = finishesWithin(HangGuard::ms, future) && finished;
    pool->setMaxThreadCount(saved);
    QVERIFY(finished);
    handOff.collect();
    // The results are read only once every future has finished, when no task writes to them any
    // more.
    for (const Rows &result : results)
        compareRelative(result, expected, 1e-12);
}

// The stabilised increment is proportional to mu, so going from 0.75 to 0.0075 must shrink B' − B
// to a hundredth, while B itself enters in full. This holds for the odd codes only, hence the
// list.
void TestFastICAEstimation::fineTuningStepAddsOneHundredthOfTheIncrement()
{
    const Rows Z = fixtureZ();
    const Rows B0 = rotatedB();
    for (int code : { 11, 21, 31, 41 }) {
        Rows full = B0;
        Rows fine = B0;
        FastICAEstimation::update(Executor::pool, code, Z, transposed(Z), full, 0.75);
        FastICAEstimation::update(Executor::pool, code, Z, transposed(Z), fine, 0.75 * 0.01);
        Rows expected = B0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                expected[i][j] += (full[i][j] - B0[i][j]) / 100;
        compareRelative(fine, expected, 1e-12);
    }
}

void TestFastICAEstimation::unknownCodeChangesNothing()
{
    const Rows Z = fixtureZ();
    // Each code breaks the scheme in its own way: 0 and 9 have no contrast digit, 14 has a form
    // past 3, and 50 a contrast past 4.
    for (int code : { 0, 14, 50, 9 }) {
        Rows B = rotatedB();
        FastICAEstimation::update(Executor::pool, code, Z, transposed(Z), B, 0.75);
        QCOMPARE(B, rotatedB());
    }
}

void TestFastICAEstimation::convergenceTestOfEachForm()
{
    using FastICAEstimation::ControlForm;
    // The gap between 1 and the next double. The change 1 − above is therefore exactly −2 gaps:
    // below epsilon when signed, but 2 gaps and so above epsilon as an absolute value.
    const double machineEpsilon = 2.220446049250313e-16;
    // minAbsCos above 1 by more than epsilon: only the signed change passes the test.
    const double above = 1.0 + 2 * machineEpsilon;
    QVERIFY(FastICAEstimation::converged(ControlForm::callingThread, machineEpsilon, above));
    QVERIFY(!FastICAEstimation::converged(ControlForm::pool, machineEpsilon, above));
    for (ControlForm form : { ControlForm::callingThread, ControlForm::pool }) {
        QVERIFY(FastICAEstimation::converged(form, 1e-5, 1.0 - 1e-6));
        QVERIFY(!FastICAEstimation::converged(form, 1e-5, 1.0 - 2e-5));
        // A minAbsCos of 0 is what a first iteration yields against a zero previous estimate: the
        // change is 1, so it cannot count as converged.
        QVERIFY(!FastICAEstimation::converged(form, 1e-5, 0.0));
        // NaN must fail the test in both forms, so that a broken-down estimate is not reported as
        // converged.
        QVERIFY(!FastICAEstimation::converged(form, 1e-5, std::nan("")));
    }
}

void TestFastICAEstimation::strokeRestore_data()
{
    // The form is passed as an int, which needs no metatype declaration for the enum, and is cast
    // back in the test.
    QTest::addColumn<int>("form");
    QTest::addColumn<double>("stroke");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("expectedCode");

    const int calling = int(FastICAEstimation::ControlForm::callingThread);
    const int pool = int(FastICAEstimation::ControlForm::pool);
    // The two forms differ in when a restored step counts as 1: the calling-thread form accepts 1
    // + 1e-9 and returns to the basic code 10, while the pool form keeps 11.
    QTest::newRow("1 + 1e-9, calling thread") << calling << 1.0 + 1e-9 << 11 << 10;
    QTest::newRow("1 + 1e-9, pool") << pool << 1.0 + 1e-9 << 11 << 11;
    QTest::newRow("1, calling thread") << calling << 1.0 << 21 << 20;
    QTest::newRow("1, pool") << pool << 1.0 << 21 << 20;
    // A step below 1 still needs the stabilised update, the one that uses mu, so the odd code
    // stays.
    QTest::newRow("0.5 keeps the code") << calling << 0.5 << 31 << 31;
    QTest::newRow("even code stays") << calling << 1.0 << 12 << 12;
}

void TestFastICAEstimation::strokeRestore()
{
    QFETCH(int, form);
    QFETCH(double, stroke);
    QFETCH(int, code);
    QFETCH(int, expectedCode);

    // The state as a stroke leaves it: the step is halved and the step before it is kept in
    // strokeStepSize, where a value other than 0 means that a restore is due.
    FastICAEstimation::StepState state;
    state.mu = stroke / 2;
    state.strokeStepSize = stroke;
    state.activeCode = code;
    // Declared without a value, so the check for none below also requires the call to write the
    // warning when there is nothing to report.
    FastICAEstimation::StepWarning warning;
    // minAbsCos2 = 1 would be a stroke: the restore comes first.
    const double mu = FastICAEstimation::controlStepSize(
            FastICAEstimation::ControlForm(form), state, 5, 1000, 1.0, 1e-5, 1.0, -1, true,
            &warning);
    QCOMPARE(mu, stroke);
    QCOMPARE(state.activeCode, expectedCode);
    // Clearing the saved step ends the stroke, so the next call does not restore again. Against 0,
    // QCOMPARE's relative tolerance vanishes and the value must be exactly 0.
    QCOMPARE(state.strokeStepSize, 0.0);
    QCOMPARE(warning, FastICAEstimation::StepWarning::none);
}

void TestFastICAEstimation::strokeAndTakingLong()
{
    using namespace FastICAEstimation;
    StepState state;
    state.mu = 1.0;
    state.activeCode = 10;
    StepWarning warning;
    // B back where it was two iterations earlier: halve and switch to the stabilised code.
    QCOMPARE(controlStepSize(ControlForm::callingThread, state, 3, 1000, 1.0, 1e-5, 1.0, -1,
                             true, &warning),
             0.5);
    QCOMPARE(warning, StepWarning::stroke);
    QCOMPARE(state.strokeStepSize, 1.0);
    QCOMPARE(state.activeCode, 11);

    // The returned step is put into the state by hand before the next call. With minAbsCos2 at 0.3
    // there is no new stroke, so this call restores the saved 1.0 and returns to code 10.
    state.mu = 0.5;
    QCOMPARE(controlStepSize(ControlForm::callingThread, state, 4, 1000, 1.0, 1e-5, 0.3, -1,
                             true, &warning),
             1.0);
    QCOMPARE(state.activeCode, 10);

    // Taking long fires once, only after half the iteration limit.
    state.mu = 0.8;
    // Half the limit of 1000 is 500, and iteration 500 is not yet past it. The step therefore
    // halves only at 501, from 0.8 to 0.4, and the code moves from 10 to 11.
    QCOMPARE(controlStepSize(ControlForm::pool, state, 500, 1000, 0.8, 1e-5, 0.3, -1, true,
                             &warning),
             0.8);
    QCOMPARE(warning, StepWarning::none);
    QCOMPARE(controlStepSize(ControlForm::pool, state, 501, 1000, 0.8, 1e-5, 0.3, -1, true,
                             &warning),
             0.4);
    QCOMPARE(warning, StepWarning::takingLong);
    QCOMPARE(state.activeCode, 11);
    state.mu = 0.4;
    // Iteration 502 is also past half the limit, but a second halving to 0.2 must not follow.
    QCOMPARE(controlStepSize(ControlForm::pool, state, 502, 1000, 0.8, 1e-5, 0.3, -1, true,
                             &warning),
             0.4);
    QCOMPARE(warning, StepWarning::none);

    // Without stabilisation nothing changes, not even on a stroke.
    StepState plain;
    // Three triggers are present at once: a stroke (minAbsCos2 = 1), iteration 700 of 1000 and a
    // search time constant of 10. With stabilisation off, none of them may act.
    plain.mu = 1.0;
    plain.activeCode = 20;
    QCOMPARE(controlStepSize(ControlForm::callingThread, plain, 700, 1000, 1.0, 1e-5, 1.0, 10,
                             false, &warning),
             1.0);
    QCOMPARE(plain.activeCode, 20);
    QCOMPARE(warning, StepWarning::none);
}

void TestFastICAEstimation::searchTimeConstantSchedule()
{
    using namespace FastICAEstimation;
    StepState state;
    state.mu = 0.75;
    state.activeCode = 11;
    // mu0 / (i / T + 1): i = 0, 10, 20 give mu0, mu0 / 2, mu0 / 3.
    QCOMPARE(controlStepSize(ControlForm::callingThread, state, 0, 1000, 0.75, 1e-5, 0.0, 10,
                             true),
             0.75);
    QCOMPARE(controlStepSize(ControlForm::callingThread, state, 10, 1000, 0.75, 1e-5, 0.0, 10,
                             true),
             0.375);
    // The schedule replaces a stroke's halving; the stroke's saved step stays.
    StepWarning warning;
    QCOMPARE(controlStepSize(ControlForm::callingThread, state, 20, 1000, 0.75, 1e-5, 1.0, 10,
                             true, &warning),
             0.75 / 3);
    QCOMPARE(warning, StepWarning::stroke);
    // The saved step is the 0.75 set in the state, not the 0.375 returned for i = 10.
    QCOMPARE(state.strokeStepSize, 0.75);
    // A stroke is still pending, yet the schedule decides the step here too, instead of the saved
    // 0.75. The quotient i / T must not be an integer division: 15 / 10 + 1 is 2.5, giving 0.3,
    // whereas truncation would give 0.375.
    QCOMPARE(controlStepSize(ControlForm::callingThread, state, 15, 1000, 0.75, 1e-5, 0.0, 10,
                             true),
             0.75 / 2.5);
}

// Runs the tests with a QCoreApplication and so needs no display. The class is declared in this
// source file, which is why its moc output is included after it.
QTEST_GUILESS_MAIN(TestFastICAEstimation)
#include "tst_fasticaestimation.moc"
