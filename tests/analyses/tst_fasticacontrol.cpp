#include "fasticafixture.h"
#include "hangguard.h"

#include "finisheswithin.h"
#include "functionsformultithreading.h"

#include <QRegularExpression>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

#include <atomic>
#include <limits>
#include <numeric>

using namespace FastICAFixture;

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();

// Three non-Gaussian sources over 1000 samples, rotated: nearly white, and FastICA converges.
Rows convergingData()
{
    return product(rotation(0.4, 0.9),
                   sources({ Kind::uniform, Kind::laplace, Kind::sign }, 1000, 5));
}

// Gaussian samples: no direction is preferred, so the estimate keeps moving.
Rows movingData()
{
    return product(rotation(0.4, 0.9),
                   sources({ Kind::gaussian, Kind::gaussian, Kind::gaussian }, 1000, 9));
}

const Rows raw { { 0.3, -0.2, 0.1 }, { 0.05, 0.4, -0.3 }, { -0.25, 0.1, 0.35 } };

struct Estimation
{
    bool pool = false;
    int contrastCode = 10;
    int maximumIterations = 1000;
    bool finetuneMode = false;
    bool stabilizationMode = false;
    double mu = 1.0;
    double epsilon = 1e-6;
    double proportion = 1.0;
    int searchTimeConstant = -1;
    Rows Z;
    Rows W = identity(3);
    Rows D = identity(3);
    Rows initial = raw;

    // Sentinels, so that untouched outputs show.
    Rows A { { 42.0 } };
    Rows S { { 43.0 } };
    Record record;
    bool result = false;
    QScopedPointer<Worker> worker;

    // thread: the stop test of the calling-thread form; the pool form runs in a thread of its
    // own so that a stop can be requested of it.
    void run(QThread *thread = nullptr)
    {
        auto p = parameters(Z.value(0).size(), searchTimeConstant);
        worker.reset(new Worker(nullptr, &p));
        worker->d_randomSources = fixedSources(initial);
        record.attach(worker.data());
        if (!pool) {
            result = worker->fastICA(thread, 3, Z, W, D, A, S, contrastCode, maximumIterations,
                                    finetuneMode, stabilizationMode, mu, epsilon, proportion);
            return;
        }
        QVERIFY(finishesWithin(HangGuard::ms, [&] {
            result = worker->fastICA_multiThreaded(Z, W, D, A, S, contrastCode,
                                                  maximumIterations, finetuneMode,
                                                  stabilizationMode, mu, epsilon, proportion);
        }));
    }
};

// B (BᵀB)^(-1/2) of a 2 × 2 matrix: the orthogonal matrix nearest to B, a rotation when
// det B > 0 and a reflection otherwise, each in its closed form.
Rows polarFactor(const Rows &B)
{
    const double a = B[0][0], b = B[0][1], c = B[1][0], d = B[1][1];
    if (a * d - b * c > 0) {
        const double t = std::atan2(c - b, a + d);
        return { { std::cos(t), -std::sin(t) }, { std::sin(t), std::cos(t) } };
    }
    const double t = std::atan2(b + c, a - d);
    return { { std::cos(t), std::sin(t) }, { std::sin(t), -std::cos(t) } };
}

// The left singular vectors of a 2 × 2 matrix B, as orthogonalisation starts from them: the
// eigenvectors of B Bᵀ, the one of the larger eigenvalue first, at half the angle of its
// off-diagonal over its diagonal difference. Their signs do not matter: the estimation and its
// test are the same for a column and its negative.
Rows leftSingularVectors(const Rows &B)
{
    const double p = B[0][0] * B[0][0] + B[0][1] * B[0][1];
    const double q = B[0][0] * B[1][0] + B[0][1] * B[1][1];
    const double r = B[1][0] * B[1][0] + B[1][1] * B[1][1];
    const double t = 0.5 * std::atan2(2.0 * q, p - r);
    return { { std::cos(t), -std::sin(t) }, { std::sin(t), std::cos(t) } };
}

struct ReferenceRun
{
    int convergedAfter = -1; // -1: the limit came first
    double smallestMargin = INFINITY; // of |(1 − cos) − epsilon| over the tests made
};

// The basic power-3 estimation of two components as the fixed-point formulas state it: from the
// left singular vectors of the initial matrix, decorrelate, test 1 − min_j |(BᵀB_back)_jj| < epsilon with B_back the estimate lag
// iterations back (0 before there is one), then B ← Z (ZᵀB)³ / N − 3 B.
ReferenceRun referenceConvergence(const Rows &Z, const Rows &initial, double epsilon, int lag,
                                  int maximumIterations)
{
    const int N = Z[0].size();
    const Rows zero(2, QVector<double>(2, 0.0));
    QList<Rows> history { zero, zero };
    Rows B = leftSingularVectors(initial);
    ReferenceRun run;
    for (int i = 0; i < maximumIterations - 1; ++i) {
        B = polarFactor(B);
        const Rows &back = history.at(lag - 1);
        double minAbsCos = INFINITY;
        for (int j = 0; j < 2; ++j)
            minAbsCos = std::min(minAbsCos, std::abs(B[0][j] * back[0][j] + B[1][j] * back[1][j]));
        run.smallestMargin = std::min(run.smallestMargin, std::abs(1.0 - minAbsCos - epsilon));
        if (epsilon > 1.0 - minAbsCos) {
            run.convergedAfter = i;
            return run;
        }
        history = { B, history.at(0) };
        Rows next(2, QVector<double>(2, 0.0));
        for (int t = 0; t < N; ++t) {
            for (int j = 0; j < 2; ++j) {
                const double y = Z[0][t] * B[0][j] + Z[1][t] * B[1][j];
                next[0][j] += Z[0][t] * y * y * y;
                next[1][j] += Z[1][t] * y * y * y;
            }
        }
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 2; ++j)
                B[k][j] = next[k][j] / N - 3.0 * B[k][j];
    }
    return run;
}

// Eigenpairs of a small symmetric matrix by cyclic Jacobi rotations: A = V·diag(w)·Vᵀ.
void jacobiEigenpairs(Rows A, QVector<double> &w, Rows &V)
{
    const int n = A.size();
    V = identity(n);
    for (int sweep = 0; sweep < 60; ++sweep) {
        double off = 0.0;
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q)
                off += A[p][q] * A[p][q];
        if (off == 0.0)
            break;
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q) {
                if (A[p][q] == 0.0)
                    continue;
                const double theta = (A[q][q] - A[p][p]) / (2.0 * A[p][q]);
                const double t = (theta >= 0.0 ? 1.0 : -1.0)
                    / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                for (int k = 0; k < n; ++k) {
                    const double kp = A[k][p], kq = A[k][q];
                    A[k][p] = c * kp - s * kq;
                    A[k][q] = s * kp + c * kq;
                }
                for (int k = 0; k < n; ++k) {
                    const double pk = A[p][k], qk = A[q][k];
                    A[p][k] = c * pk - s * qk;
                    A[q][k] = s * pk + c * qk;
                }
                for (int k = 0; k < n; ++k) {
                    const double kp = V[k][p], kq = V[k][q];
                    V[k][p] = c * kp - s * kq;
                    V[k][q] = s * kp + c * kq;
                }
            }
    }
    w.resize(n);
    for (int i = 0; i < n; ++i)
        w[i] = A[i][i];
}

// B·(BᵀB)^(−½) from the eigenpairs of BᵀB.
Rows symmetricDecorrelation(const Rows &B)
{
    QVector<double> w;
    Rows V;
    jacobiEigenpairs(product(transposed(B), B), w, V);
    const int n = B.size();
    Rows P(n, QVector<double>(n, 0.0));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                P[i][j] += V[i][k] * V[j][k] / std::sqrt(w[k]);
    return product(B, P);
}

// The left singular vectors of the initial matrix, as orthogonalisation starts from them: the
// eigenvectors of its Gram matrix M·Mᵀ, largest eigenvalue first (signs do not matter, as the
// estimation and the reference are the same for a column and its negative).
Rows orthonormalStart(const Rows &initial)
{
    QVector<double> w;
    Rows V;
    jacobiEigenpairs(product(initial, transposed(initial)), w, V);
    const int n = initial.size();
    QVector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&w](int a, int b) { return w[a] > w[b]; });
    Rows U(n, QVector<double>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            U[i][j] = V[i][order[j]];
    return U;
}

struct TanhReferenceRun
{
    Rows B;
    QVector<double> changes; // 1 − min_j |(BᵀB_prev)_jj| of every iteration
    int convergedAfter = -1;
    double smallestMargin = INFINITY;
};

// The symmetric FastICA iteration with the hyperbolic tangent, written out from the fixed-point
// formulas: decorrelate, test the change against the previous estimate, then update, basic
//   B ← Z·tanh(Y) / m − B·diag(Σ_t 1 − tanh²(y_tj)) / m,  Y = ZᵀB,
// or, with stabilisation, the Newton step scaled by mu
//   B ← B + mu·B·(Yᵀ·tanh(Y) − diag β)·diag(1 / (β_j − Σ_t 1 − tanh²(y_tj))),  β_j = Σ_t
//   y_tj·tanh(y_tj).
// Fine-tuning switches to the stabilised step at mu / 100 at the first convergence. No step-size
// control: on a fixture that converges it never applies.
TanhReferenceRun tanhReference(const Rows &Z, const Rows &initial, double mu, bool stabilised,
    bool finetune, double epsilon, bool absoluteChange, int maximumIterations)
{
    const int c = Z.size();
    const int m = Z.at(0).size();
    TanhReferenceRun run;
    Rows B = orthonormalStart(initial);
    Rows previous(c, QVector<double>(c, 0.0));
    bool finetunePending = finetune;
    for (int i = 0; i < maximumIterations - 1; ++i) {
        B = symmetricDecorrelation(B);
        double minAbsCos = INFINITY;
        for (int j = 0; j < c; ++j) {
            double cosine = 0.0;
            for (int r = 0; r < c; ++r)
                cosine += B[r][j] * previous[r][j];
            minAbsCos = std::min(minAbsCos, std::abs(cosine));
        }
        const double change = 1.0 - minAbsCos;
        run.changes.append(change);
        const double tested = absoluteChange ? std::abs(change) : change;
        run.smallestMargin = std::min(run.smallestMargin, std::abs(tested - epsilon));
        if (epsilon > tested) {
            if (!finetunePending) {
                run.B = B;
                run.convergedAfter = i;
                return run;
            }
            finetunePending = false;
            previous = Rows(c, QVector<double>(c, 0.0));
            mu *= 0.01;
            stabilised = true;
        }
        previous = B;
        Rows Y(m, QVector<double>(c, 0.0));
        for (int t = 0; t < m; ++t)
            for (int j = 0; j < c; ++j)
                for (int r = 0; r < c; ++r)
                    Y[t][j] += Z[r][t] * B[r][j];
        QVector<double> derivatives(c, 0.0);
        QVector<double> beta(c, 0.0);
        Rows G = Y;
        for (int t = 0; t < m; ++t)
            for (int j = 0; j < c; ++j) {
                G[t][j] = std::tanh(Y[t][j]);
                derivatives[j] += 1.0 - G[t][j] * G[t][j];
                beta[j] += Y[t][j] * G[t][j];
            }
        Rows next(c, QVector<double>(c, 0.0));
        if (!stabilised) {
            const Rows ZG = product(Z, G);
            for (int r = 0; r < c; ++r)
                for (int j = 0; j < c; ++j)
                    next[r][j] = ZG[r][j] / m - B[r][j] * derivatives[j] / m;
        } else {
            Rows M = product(transposed(Y), G);
            for (int j = 0; j < c; ++j)
                M[j][j] -= beta[j];
            const Rows BM = product(B, M);
            for (int r = 0; r < c; ++r)
                for (int j = 0; j < c; ++j)
                    next[r][j] = B[r][j] + mu * BM[r][j] / (beta[j] - derivatives[j]);
        }
        B = next;
    }
    run.B = B;
    return run;
}

} // namespace

class TestFastICAControl : public QObject
{
    Q_OBJECT

private slots:
    void iterationLimit_data();
    void iterationLimit();
    void labels();
    void noStepSizeWithoutStabilisation();
    void searchTimeConstant();
    void convergence_data();
    void convergence();
    void finetuning();
    void stopRequest_data();
    void stopRequest();
    void noIterations();
    void solverFailure_data();
    void solverFailure();
    void numericalBreakdownRunsToTheLimit();
    void multiThreadedSignalsStayInTheCallingThread();
    void simultaneousEstimationsFinish();
    void defaultInitialMatricesDiffer();
    void convergenceIsTestedAgainstThePreviousEstimate_data();
    void convergenceIsTestedAgainstThePreviousEstimate();
    void runFollowsTheFixedPointIteration_data();
    void runFollowsTheFixedPointIteration();
};

void TestFastICAControl::iterationLimit_data()
{
    QTest::addColumn<bool>("pool");
    QTest::newRow("calling thread") << false;
    QTest::newRow("pool") << true;
}

void TestFastICAControl::iterationLimit()
{
    QFETCH(bool, pool);
    Estimation e;
    e.pool = pool;
    e.Z = movingData();
    e.maximumIterations = 3;
    e.W = { { 1, 2, 0 }, { 0, 1, 3 }, { 2, 0, 1 } };
    e.D = { { 1, 0, 0 }, { 0, 2, 0 }, { 1, 1, 1 }, { 0, 0, 3 } };
    e.run();
    QVERIFY(!e.result);
    QCOMPARE(e.record.linesOfType(LogListModel::Warning), QStringList { "no convergence reached" });
    const QStringList labels = e.record.iterationLabels();
    QCOMPARE(labels.size(), 3);
    QVERIFY(labels.last().startsWith("Iteration 3 - convergence change: "));
    QCOMPARE(e.record.starts, e.record.stops);
    // A = D·B and S = Bᵀ·W of one and the same (last) B: rows 0, 1 and 3 of D pick B's rows,
    // row 2 sums them.
    QCOMPARE(e.A.size(), 4);
    const Rows B { e.A[0], { e.A[1][0] / 2, e.A[1][1] / 2, e.A[1][2] / 2 },
                   { e.A[3][0] / 3, e.A[3][1] / 3, e.A[3][2] / 3 } };
    for (int j = 0; j < 3; ++j)
        QVERIFY(std::abs(e.A[2][j] - (B[0][j] + B[1][j] + B[2][j])) < 1e-12);
    QVERIFY(maxDifference(e.S, product(transposed(B), e.W)) < 1e-12);
    // That B is the last update's, not decorrelated again: far from orthonormal.
    QVERIFY(maxDifference(product(transposed(B), B), identity(3)) > 1e-3);
}

void TestFastICAControl::labels()
{
    Estimation e;
    e.Z = movingData();
    e.maximumIterations = 2;
    e.mu = 0.75;
    e.run();
    QCOMPARE(e.record.labels.first(), QStringLiteral("Initializing"));
    // The second label shows the first iteration's change: B_prev was zero, so 1 − 0.
    QCOMPARE(e.record.iterationLabels(),
             QStringList({ "Iteration 1 - mu: 0.75",
                           "Iteration 2 - mu: 0.75 - convergence change: 1 - average time per "
                           "iteration: < 1s " }));
    QVERIFY(QSet<int>(e.record.rows.begin(), e.record.rows.end()) == QSet<int> { 3 });
}

void TestFastICAControl::noStepSizeWithoutStabilisation()
{
    Estimation e;
    e.Z = convergingData();
    e.run();
    QVERIFY(e.result);
    for (const QString &label : e.record.iterationLabels())
        QVERIFY2(!label.contains(" - mu: "), qPrintable(label));
    // Asked for explicitly, stabilisation shows mu even at 1.
    Estimation stabilised;
    stabilised.Z = e.Z;
    stabilised.stabilizationMode = true;
    stabilised.run();
    QCOMPARE(stabilised.record.iterationLabels().first(), QStringLiteral("Iteration 1 - mu: 1"));
}

void TestFastICAControl::searchTimeConstant()
{
    Estimation e;
    e.Z = movingData();
    e.mu = 0.75;
    e.epsilon = 1e-300;
    e.searchTimeConstant = 10;
    e.maximumIterations = 23;
    e.run();
    const QStringList labels = e.record.iterationLabels();
    QCOMPARE(labels.size(), 23);
    // mu0 / (i / T + 1), chosen in iteration i and shown in the label of iteration i + 2:
    // 0.75 / 1.9, 0.75 / 2 and 0.75 / 3.
    QVERIFY2(labels.at(10).startsWith("Iteration 11 - mu: 0.394737 - "), qPrintable(labels.at(10)));
    QVERIFY2(labels.at(11).startsWith("Iteration 12 - mu: 0.375 - "), qPrintable(labels.at(11)));
    QVERIFY2(labels.at(21).startsWith("Iteration 22 - mu: 0.25 - "), qPrintable(labels.at(21)));
    QVERIFY(labels.at(1).startsWith("Iteration 2 - mu: 0.75 - "));
}

void TestFastICAControl::convergence_data()
{
    QTest::addColumn<bool>("pool");
    QTest::addColumn<int>("contrastCode");
    QTest::addColumn<double>("mu");
    QTest::newRow("calling thread, power 3") << false << 10 << 1.0;
    QTest::newRow("pool, power 3") << true << 10 << 1.0;
    QTest::newRow("calling thread, tanh stabilised") << false << 20 << 0.75;
    QTest::newRow("pool, Gaussian stabilised") << true << 30 << 0.75;
}

void TestFastICAControl::convergence()
{
    QFETCH(bool, pool);
    QFETCH(int, contrastCode);
    QFETCH(double, mu);
    Estimation e;
    e.pool = pool;
    e.Z = convergingData();
    e.contrastCode = contrastCode;
    e.mu = mu;
    e.W = { { 1, 0, 0 }, { 0, 2, 0 }, { 0, 0, 1 } };
    e.run();
    QVERIFY(e.result);
    const int k = e.record.convergedAfter();
    QVERIFY(k > 0);
    const QStringList labels = e.record.iterationLabels();
    QCOMPARE(labels.size(), k + 1);
    QVERIFY(labels.last().startsWith(QStringLiteral("Iteration %1 ").arg(k + 1)));
    QVERIFY(e.record.linesOfType(LogListModel::Warning).isEmpty());
    QCOMPARE(e.record.starts, e.record.stops);
    // A = D·B (D = I) and S = Bᵀ·W of the decorrelated B.
    QVERIFY(maxDifference(product(transposed(e.A), e.A), identity(3)) < 1e-12);
    QVERIFY(maxDifference(e.S, product(transposed(e.A), e.W)) < 1e-15);
}

void TestFastICAControl::finetuning()
{
    Estimation plain;
    plain.Z = convergingData();
    plain.mu = 0.75;
    plain.run();
    QVERIFY(plain.result);
    const int k = plain.record.convergedAfter();

    Estimation tuned;
    tuned.Z = plain.Z;
    tuned.mu = 0.75;
    tuned.finetuneMode = true;
    tuned.run();
    QVERIFY(tuned.result);
    // The first convergence (iteration k, as without fine-tuning) logs nothing and switches to
    // 0.01·mu0; the next one ends the estimation.
    const QStringList messages = tuned.record.linesOfType(LogListModel::Message);
    QCOMPARE(messages.size(), 1);
    const int kTuned = tuned.record.convergedAfter();
    QVERIFY(kTuned > k);
    const QStringList labels = tuned.record.iterationLabels();
    QVERIFY2(labels.at(k + 1).startsWith(QStringLiteral("Iteration %1 - mu: 0.0075 - ").arg(k + 2)),
             qPrintable(labels.at(k + 1)));
    QVERIFY(labels.at(k).startsWith(QStringLiteral("Iteration %1 - mu: 0.75 - ").arg(k + 1)));
}

void TestFastICAControl::stopRequest_data()
{
    QTest::addColumn<bool>("pool");
    QTest::newRow("calling thread") << false;
    QTest::newRow("pool") << true;
}

void TestFastICAControl::stopRequest()
{
    QFETCH(bool, pool);
    // The worker thread's stand-in: running, so that it takes the request.
    QThread stub;
    stub.start();
    Estimation e;
    e.pool = pool;
    e.Z = movingData();
    e.epsilon = 1e-300;
    e.record.onLabel = [&stub, pool](const QString &label) {
        if (label.startsWith("Iteration 12 "))
            (pool ? QThread::currentThread() : &stub)->requestInterruption();
    };
    e.run(&stub);
    stub.quit();
    QVERIFY(stub.wait(HangGuard::ms));
    QVERIFY(!e.result);
    QVERIFY(e.record.iterationLabels().last().startsWith("Iteration 12 "));
    QCOMPARE(e.record.starts, e.record.stops);
    QCOMPARE(e.A, (Rows { { 42.0 } }));
    QCOMPARE(e.S, (Rows { { 43.0 } }));
    QVERIFY(e.record.lines.isEmpty());
}

void TestFastICAControl::noIterations()
{
    Estimation e;
    e.Z = movingData();
    e.maximumIterations = 0;
    // diag(3, 2, 1): its left singular vectors are ± the unit vectors, so B₀ = diag(±1).
    e.initial = { { 3, 0, 0 }, { 0, 2, 0 }, { 0, 0, 1 } };
    e.W = { { 1, 2, 0, 4 }, { 0, 1, 3, 0 }, { 2, 0, 1, 5 } };
    e.run();
    QVERIFY(e.result);
    QCOMPARE(e.A, (Rows { { 42.0 } }));
    QCOMPARE(e.record.labels, QStringList { "Initializing" });
    QCOMPARE(e.S.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const double sign = e.S[i][i == 1 ? 1 : 0] / e.W[i][i == 1 ? 1 : 0];
        QVERIFY(sign == 1.0 || sign == -1.0);
        for (int j = 0; j < 4; ++j)
            QCOMPARE(e.S[i][j], sign * e.W[i][j]);
    }
}

void TestFastICAControl::solverFailure_data()
{
    QTest::addColumn<bool>("pool");
    QTest::newRow("calling thread") << false;
    QTest::newRow("pool") << true;
}

void TestFastICAControl::solverFailure()
{
    QFETCH(bool, pool);
    Estimation e;
    e.pool = pool;
    e.Z = convergingData();
    e.initial = { { notANumber, 0.1, 0.2 }, { 0.3, 0.4, 0.5 }, { 0.6, 0.7, 0.8 } };
    e.run();
    QVERIFY(!e.result);
    QVERIFY(e.worker->solverFailed());
    const QStringList errors = e.record.linesOfType(LogListModel::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(QRegularExpression("^DGESDD: Algorithm failed with INFO -?[1-9]\\d*$")
                     .match(errors.first())
                     .hasMatch(),
             qPrintable(errors.first()));
    QCOMPARE(e.A, (Rows { { 42.0 } }));
    QCOMPARE(e.S, (Rows { { 43.0 } }));
    QVERIFY(e.record.iterationLabels().isEmpty());
    QCOMPARE(e.record.starts, e.record.stops);
}

void TestFastICAControl::numericalBreakdownRunsToTheLimit()
{
    // Code 41 on Z = [[1, −1, 1, −1], [1, 1, −1, −1]] from B₀ = ±I: β = Σ y³ = 0, so d = ∞ and
    // B turns NaN. That is no solver failure: the estimation runs on to its limit.
    Estimation e;
    e.Z = { { 1, -1, 1, -1 }, { 1, 1, -1, -1 } };
    e.W = identity(2);
    e.D = identity(2);
    e.initial = identity(2);
    e.contrastCode = 40;
    e.mu = 0.5;
    e.maximumIterations = 5;
    e.run();
    QVERIFY(!e.result);
    QVERIFY(e.record.linesOfType(LogListModel::Error).isEmpty());
    QCOMPARE(e.record.linesOfType(LogListModel::Warning).last(), QStringLiteral("no convergence reached"));
    QCOMPARE(e.record.iterationLabels().size(), 5);
    QVERIFY(std::isnan(e.A[0][0]));
    QVERIFY(!e.worker->solverFailed());
}

void TestFastICAControl::multiThreadedSignalsStayInTheCallingThread()
{
    QThreadPool::globalInstance()->setMaxThreadCount(8);
    Estimation e;
    e.pool = true;
    e.Z = sources({ Kind::uniform, Kind::laplace, Kind::sign }, 3000, 21);
    e.Z = product(rotation(0.2, 0.5), e.Z);
    e.mu = 0.75;
    e.proportion = 0.5; // subset draws too
    QThread *caller = nullptr;
    e.record.onLabel = [&caller](const QString &) {
        if (!caller)
            caller = QThread::currentThread();
    };
    e.run();
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    QVERIFY(caller && caller != QThread::currentThread());
    QVERIFY(e.record.starts > 3);
    QVERIFY(QSet<int>(e.record.rows.begin(), e.record.rows.end()) == QSet<int> { 1 });
    QVERIFY(QSet<QThread *>(e.record.threads.begin(), e.record.threads.end())
            == QSet<QThread *> { caller });
}

void TestFastICAControl::simultaneousEstimationsFinish()
{
    QThreadPool::globalInstance()->setMaxThreadCount(8);
    const Rows Z = convergingData();
    const Rows I = identity(3);
    auto p = parameters(1000);
    Worker worker(nullptr, &p);
    worker.d_randomSources = fixedSources(raw);
    Record record;
    record.attach(&worker);
    QThread stub;
    stub.start();
    std::atomic<int> converged { 0 };
    FunctionsForMultiThreading::TaskHandOff handOff;
    QList<QFuture<void>> futures;
    for (int b = 0; b < 8; ++b)
        futures.append(handOff.run([&, b] {
            Rows A, S;
            if (worker.fastICA(&stub, b + 1, Z, I, I, A, S, 20, 1000, false, true, 0.75, 1e-6,
                               1.0))
                ++converged;
        }));
    bool finished = true;
    for (const QFuture<void> &future : futures)
        finished = finishesWithin(HangGuard::ms, future) && finished;
    handOff.collect();
    stub.quit();
    stub.wait(HangGuard::ms);
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    QVERIFY(finished);
    QCOMPARE(converged.load(), 8);
    QVERIFY(QSet<int>(record.rows.begin(), record.rows.end())
            == (QSet<int> { 1, 2, 3, 4, 5, 6, 7, 8 }));
    QCOMPARE(record.linesOfType(LogListModel::Message).size(), 8);
}

void TestFastICAControl::defaultInitialMatricesDiffer()
{
    auto p = parameters(10);
    Worker worker(nullptr, &p);
    std::atomic<bool> go { false };
    QVector<Rows> matrices(8);
    // Waiting on a QThread is invisible to the thread sanitizer; this release is not.
    std::atomic<int> written { 0 };
    QList<TestThread *> threads;
    for (int t = 0; t < 8; ++t)
        threads.append(new TestThread([&, t] {
            while (!go.load()) { }
            matrices[t] = worker.d_randomSources.initialMatrix(3);
            written.fetch_add(1, std::memory_order_release);
        }));
    for (TestThread *thread : threads)
        thread->start();
    go.store(true);
    bool finished = true;
    for (TestThread *thread : threads)
        finished = thread->join(HangGuard::ms) && finished;
    QVERIFY(finished);
    qDeleteAll(threads);
    QCOMPARE(written.load(std::memory_order_acquire), 8);
    for (int a = 0; a < 8; ++a) {
        QCOMPARE(matrices[a].size(), 3);
        for (const auto &row : matrices[a])
            for (double x : row)
                QVERIFY(x >= -0.5 && x <= 0.5);
        for (int b = a + 1; b < 8; ++b)
            QVERIFY(matrices[a] != matrices[b]);
    }
}

void TestFastICAControl::convergenceIsTestedAgainstThePreviousEstimate_data()
{
    QTest::addColumn<bool>("pool");
    QTest::addColumn<int>("second"); // the kind of the second source beside a uniform one
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("epsilon");
    const int sign = int(Kind::sign);
    const int laplace = int(Kind::laplace);
    QTest::newRow("calling thread, uniform and sign") << false << sign << 3u << 0.5 << 1e-6;
    QTest::newRow("pool, uniform and sign") << true << sign << 3u << 0.5 << 1e-6;
    QTest::newRow("calling thread, uniform and Laplace") << false << laplace << 11u << 1.1 << 1e-8;
    QTest::newRow("pool, uniform and Laplace") << true << laplace << 11u << 1.1 << 1e-8;
}

void TestFastICAControl::convergenceIsTestedAgainstThePreviousEstimate()
{
    QFETCH(bool, pool);
    QFETCH(int, second);
    QFETCH(unsigned, seed);
    QFETCH(double, angle);
    QFETCH(double, epsilon);
    const Rows mixing { { std::cos(angle), -std::sin(angle) },
                        { std::sin(angle), std::cos(angle) } };
    Estimation e;
    e.pool = pool;
    e.Z = product(mixing, sources({ Kind::uniform, Kind(second) }, 1000, seed));
    e.W = identity(2);
    e.D = identity(2);
    e.initial = { { 0.3, -0.2 }, { 0.05, 0.4 } };
    e.epsilon = epsilon;
    e.maximumIterations = 200;

    const ReferenceRun expected = referenceConvergence(e.Z, e.initial, epsilon, 1, 200);
    const ReferenceRun twoBack = referenceConvergence(e.Z, e.initial, epsilon, 2, 200);
    // The case tells the two bounds apart, and no test lies within rounding of epsilon.
    QVERIFY(expected.convergedAfter > 1);
    QVERIFY(twoBack.convergedAfter != expected.convergedAfter);
    QVERIFY(expected.smallestMargin > 1e-3 * epsilon);

    e.run();
    QVERIFY(e.result);
    QCOMPARE(e.record.convergedAfter(), expected.convergedAfter);
}

void TestFastICAControl::runFollowsTheFixedPointIteration_data()
{
    QTest::addColumn<bool>("pool");
    QTest::addColumn<double>("mu");
    QTest::addColumn<bool>("finetune");
    // mu 1 without stabilisation is the basic update (code 20); the dialog's mu of 0.75 turns
    // the stabilised update on (code 21).
    QTest::newRow("basic, calling thread") << false << 1.0 << false;
    QTest::newRow("basic, pool") << true << 1.0 << false;
    QTest::newRow("stabilised at mu 0.75, calling thread") << false << 0.75 << false;
    QTest::newRow("stabilised at mu 0.75, pool") << true << 0.75 << false;
    QTest::newRow("stabilised at mu 0.75 with fine-tuning, pool") << true << 0.75 << true;
}

// One "Hyperbolic tangent" run from a fixed start, step by step against the fixed-point iteration
// computed here: the convergence change every label shows, the iteration of convergence, no
// step-size halving, and the separating matrix; the reference itself recovers the sources.
void TestFastICAControl::runFollowsTheFixedPointIteration()
{
    QFETCH(bool, pool);
    QFETCH(double, mu);
    QFETCH(bool, finetune);
    const double epsilon = 1e-6;
    const Rows truth = sources({ Kind::uniform, Kind::laplace, Kind::sign }, 1000, 5);
    Estimation e;
    e.pool = pool;
    e.Z = product(rotation(0.4, 0.9), truth);
    e.contrastCode = 20;
    e.mu = mu;
    e.finetuneMode = finetune;
    e.epsilon = epsilon;
    e.maximumIterations = 1000;

    const TanhReferenceRun expected
        = tanhReference(e.Z, e.initial, mu, mu != 1.0, finetune, epsilon, pool, 1000);
    QVERIFY(expected.convergedAfter > 3);
    // No convergence test lies within rounding of epsilon.
    QVERIFY(expected.smallestMargin > 1e-3 * epsilon);
    const Rows separated = product(transposed(expected.B), e.Z);
    for (const QVector<double> &source : truth) {
        double best = 0.0;
        for (const QVector<double> &component : separated)
            best = std::max(best, std::abs(correlation(source, component)));
        QVERIFY(best >= 0.95);
    }

    e.run();
    QVERIFY(e.result);
    QCOMPARE(e.record.convergedAfter(), expected.convergedAfter);
    QVERIFY(e.record.linesOfType(LogListModel::Warning).isEmpty());
    // Label i + 1 shows the change of iteration i, written with six significant digits.
    const QStringList labels = e.record.iterationLabels();
    QCOMPARE(labels.size(), expected.convergedAfter + 1);
    const QRegularExpression change(QStringLiteral(" - convergence change: (\\S+)"));
    for (int i = 1; i < labels.size(); ++i) {
        const QRegularExpressionMatch match = change.match(labels.at(i));
        QVERIFY(match.hasMatch());
        const double shown = match.captured(1).toDouble();
        const double reference = expected.changes.at(i - 1);
        QVERIFY2(std::abs(shown - reference) <= 1e-5 * std::abs(reference) + 1e-12,
            qPrintable(
                QStringLiteral("iteration %1: %2 against %3").arg(i).arg(shown).arg(reference)));
    }
    // S = Bᵀ·W with W = I: its rows are the reference's weight vectors, each up to its sign.
    QCOMPARE(e.S.size(), 3);
    for (int j = 0; j < 3; ++j) {
        double minus = 0.0;
        double plus = 0.0;
        for (int r = 0; r < 3; ++r) {
            minus = std::max(minus, std::abs(e.S[j][r] - expected.B[r][j]));
            plus = std::max(plus, std::abs(e.S[j][r] + expected.B[r][j]));
        }
        QVERIFY2(std::min(minus, plus) <= 1e-9, qPrintable(QString::number(std::min(minus, plus))));
    }
}

QTEST_GUILESS_MAIN(TestFastICAControl)
#include "tst_fasticacontrol.moc"
