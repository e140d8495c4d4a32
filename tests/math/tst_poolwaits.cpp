#include "childprocess.h"
#include "functionsformultithreading.h"
#include "hangguard.h"
#include "mathdescriptives.h"
#include "matrixoperations.h"
#include "poolthreads.h"
#include "resourcelimits.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>

using Matrix = MatrixOperations::Matrix;

namespace {

// Set in the child that runs the waits with a pool that cannot start a thread.
const char *const noThreadVariable = "CORVALA_POOLWAITS_NO_THREAD";
// Set in the child started again under an address-space limit of that many bytes.
const char *const underLimitVariable = "CORVALA_POOLWAITS_UNDER_LIMIT";
const char *const limitLineVariable = "CORVALA_POOLWAITS_LIMIT_LINE";
const char *const fittedVariable = "CORVALA_POOLWAITS_FITTED";

// Entry (i, j) = i + 2j + 1, an exact small integer whatever the order of the work.
Matrix counted(int rows, int columns)
{
    Matrix m(rows, QVector<double>(columns));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            m[i][j] = i + 2 * j + 1;
    return m;
}

// Every kind of pool wait, with its result checked against the formula; "" when all hold.
QString runEveryWait()
{
    QStringList wrong;
    std::atomic<int> sum { 0 };
    MatrixOperations::Detail::parallelFor(1000, [&sum](int i) { sum += i; });
    if (sum.load() != 999 * 1000 / 2)
        wrong << QStringLiteral("parallelFor");

    Matrix m = counted(70, 130);
    MatrixOperations::transpose_inplace_multiThreaded(m);
    if (m.size() != 130 || m.at(129).at(69) != 69 + 2 * 129 + 1)
        wrong << QStringLiteral("transpose in place");
    if (MatrixOperations::transpose_multiThreaded(counted(3, 5)).at(4).at(2) != 2 + 8 + 1)
        wrong << QStringLiteral("transpose");

    // The gated chain of rows, with a pair function of its own: S[i][j] = (i+1)(j+1)·n.
    Matrix rows(40, QVector<double>(3));
    for (int i = 0; i < rows.size(); ++i)
        rows[i] = QVector<double>(3, i + 1.0);
    std::atomic<double> counter { 0.0 };
    const auto product = [](const QVector<double> &x, const QVector<double> &y) {
        return static_cast<long double>(x.at(0) * y.at(0));
    };
    MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(rows, product, counter);
    if (rows.at(39).at(3) != 40.0 * 4.0 || rows.at(3).at(39) != 40.0 * 4.0
        || counter.load() != 40.0 * 39.0 / 2)
        wrong << QStringLiteral("symmetric chain");

    // M·diag(s)·Mᵀ of M = [[1, 2], [3, 4]], s = (1, 10): [[41, 83], [83, 169]].
    Matrix small { { 1, 2 }, { 3, 4 } };
    MatrixOperations::matrix_x_diagonalizedScalars_x_matrixTranspose_inplace_multiThreaded(
        small, { 1, 10 });
    if (small != Matrix { { 41, 83 }, { 83, 169 } })
        wrong << QStringLiteral("weighted product chain");

    // Column sums of i + 2j + 1 over 500 rows: 500(2j + 1) + 499·500/2.
    const QVector<double> sums = MathDescriptives::sum_vertical_multiThreaded(counted(500, 4));
    if (sums.size() != 4 || sums.at(3) != 500.0 * 7 + 499.0 * 500 / 2)
        wrong << QStringLiteral("column sums");

    // A diagonal matrix is its own tridiagonal form: d is its diagonal, e zero.
    Matrix diagonal(80, QVector<double>(80, 0.0));
    for (int i = 0; i < 80; ++i)
        diagonal[i][i] = i + 1.0;
    QVector<double> d, e;
    std::atomic<double> reduced { 0.0 };
    MatrixOperations::tred2_multiThreaded(diagonal, d, e, reduced);
    std::sort(d.begin(), d.end());
    if (d.size() != 80 || d.first() != 1.0 || d.last() != 80.0)
        wrong << QStringLiteral("tridiagonal reduction");

    FunctionsForMultiThreading::TaskGroup group;
    std::atomic<int> ran { 0 };
    for (int t = 0; t < 5; ++t)
        group.run([&ran] { ++ran; });
    group.wait();
    if (ran.load() != 5)
        wrong << QStringLiteral("task group");
    return wrong.join(QStringLiteral(", "));
}

// The child: the global pool's threads get a stack larger than the address space may still
// grow, so that Qt's pool fails to start every thread it tries, as under a tight ulimit -v.
[[noreturn]] void runWithoutThreads()
{
    PoolThreads::fitToLimits();
    QThreadPool::globalInstance()->setMaxThreadCount(4);
    QThreadPool::globalInstance()->setStackSize(3u << 30);
    // Under a hard limit of the shell's the soft one stays where it is, below the stack too.
    rlimit inherited {};
    getrlimit(RLIMIT_AS, &inherited);
    if (!limitAddressSpaceGrowth(rlim_t(1) << 30) && inherited.rlim_cur == RLIM_INFINITY)
        sayAndExit("no limit");
    const QString wrong = runEveryWait();
    sayAndExit(wrong.isEmpty() ? QByteArray("all ended") : wrong.toUtf8());
}

} // namespace

class TestPoolWaits : public QObject
{
    Q_OBJECT

private slots:
    void waitsEndWhenNoThreadStarts();
    void firstExceptionLeavesTheStepOnce_data();
    void firstExceptionLeavesTheStepOnce();
    void groupReusedAfterItsExceptionRunsAgain();
    void unstartedTasksRunInTheWaiter();
    void limitLineNamesTheLimit();
    void poolFittedOnlyUnderALimit();
    void threadsThatFit_data();
    void threadsThatFit();
    void perThreadCostCountsTheBlasServer();
};

// Qt's pool neither runs nor queues again a task whose thread it could not create: a wait for
// it would never end.
void TestPoolWaits::waitsEndWhenNoThreadStarts()
{
    const QString said = runChildWithin(noThreadVariable, 1, {}, HangGuard::ms / 1000);
    QCOMPARE(said, QStringLiteral("all ended"));
}

void TestPoolWaits::firstExceptionLeavesTheStepOnce_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("parallelFor") << 0;
    QTest::newRow("gated chain of rows") << 1;
    QTest::newRow("task group") << 2;
}

// The exception reaches the caller as itself, once, and the other workers stop taking work;
// the pool stays usable.
void TestPoolWaits::firstExceptionLeavesTheStepOnce()
{
    QFETCH(int, step);
    const int count = 200000;
    std::atomic<int> calls { 0 };
    bool caught = false;
    try {
        if (step == 0) {
            MatrixOperations::Detail::parallelFor(count, [&calls](int i) {
                ++calls;
                if (i == 3)
                    throw std::bad_alloc();
                // Long enough that the others cannot reach the end while the throw unwinds on a
                // loaded machine, short enough that they would in seconds.
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            });
        } else if (step == 1) {
            Matrix rows(300, QVector<double>(2, 1.0));
            std::atomic<double> counter { 0.0 };
            MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(rows,
                [&calls](const QVector<double> &, const QVector<double> &) {
                    if (++calls == 500)
                        throw std::bad_alloc();
                    return 1.0L;
                },
                counter);
        } else {
            FunctionsForMultiThreading::TaskGroup group;
            for (int t = 0; t < 50; ++t)
                group.run([&calls, t] {
                    ++calls;
                    if (t == 0)
                        throw std::bad_alloc();
                });
            group.wait();
        }
    } catch (const std::bad_alloc &) {
        caught = true;
    } catch (const std::exception &other) {
        QFAIL(other.what());
    }
    QVERIFY(caught);
    if (step == 0)
        QVERIFY2(calls.load() < count, "the other workers went on to the end");
    if (step == 1)
        QVERIFY2(calls.load() < 300 * 301 / 2, "the other rows went on to the end");
    std::atomic<int> after { 0 };
    MatrixOperations::Detail::parallelFor(100, [&after](int) { ++after; });
    QCOMPARE(after.load(), 100);
}

// The exception was rethrown once: a group used again afterwards runs its new tasks, and its
// wait throws nothing.
void TestPoolWaits::groupReusedAfterItsExceptionRunsAgain()
{
    FunctionsForMultiThreading::TaskGroup group;
    for (int t = 0; t < 20; ++t)
        group.run([t] {
            if (t == 0)
                throw std::bad_alloc();
        });
    QVERIFY_EXCEPTION_THROWN(group.wait(), std::bad_alloc);
    QVERIFY(!group.failed());

    std::atomic<int> runs { 0 };
    for (int t = 0; t < 20; ++t)
        group.run([&runs] { ++runs; });
    group.runHere([&runs] { ++runs; });
    try {
        group.wait();
    } catch (const std::exception &again) {
        QFAIL(again.what());
    }
    QCOMPARE(runs.load(), 21);
}

// A task still in the pool's queue when the group waits runs in the waiting thread; the pool
// never runs it later.
void TestPoolWaits::unstartedTasksRunInTheWaiter()
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    FunctionsForMultiThreading::DoneLatch release;
    std::atomic<bool> blockerStarted { false };
    FunctionsForMultiThreading::TaskGroup blocker(&pool);
    blocker.run([&] {
        blockerStarted = true;
        release.waitFor(HangGuard::ms);
    });
    QTRY_VERIFY_WITH_TIMEOUT(blockerStarted.load(), HangGuard::ms);
    std::atomic<int> runs { 0 };
    Qt::HANDLE ranIn = nullptr;
    {
        FunctionsForMultiThreading::TaskGroup queued(&pool);
        queued.run([&] {
            ++runs;
            ranIn = QThread::currentThreadId();
        });
        queued.wait();
    }
    QCOMPARE(runs.load(), 1);
    QCOMPARE(ranIn, QThread::currentThreadId());
    release.release();
    blocker.wait();
    QVERIFY(pool.waitForDone(HangGuard::ms));
    QCOMPARE(runs.load(), 1);
}

// Under ulimit -v 800000 the line gives the limit in MiB: 800,000 KiB are 781.25 MiB.
void TestPoolWaits::limitLineNamesTheLimit()
{
    QCOMPARE(ResourceLimits::outOfMemoryLine(QStringLiteral("ICA")).left(29),
        QStringLiteral("ICA stopped: not enough memor"));
    if (sanitizerSlowdown() > 1.0)
        QSKIP("a sanitizer's shadow memory leaves no address-space limit to test with");
    const QString said = runChildWithin(underLimitVariable, 800000 * 1024, {}, HangGuard::ms / 1000);
    QCOMPARE(said,
        QStringLiteral(
            "PCA stopped: not enough memory under the address-space limit (ulimit -v) of 781 MiB"));
}

// Without a limit the pool keeps Qt's stacks, expiry and count; under ulimit -v 800000 its
// threads get small stacks, start at once and stay, and fifteen of them take far less than the
// 15 x 72 MiB that default stacks and arenas would.
void TestPoolWaits::poolFittedOnlyUnderALimit()
{
    rlimit limit {};
    getrlimit(RLIMIT_AS, &limit);
    if (limit.rlim_cur == RLIM_INFINITY) {
        const int count = QThreadPool::globalInstance()->maxThreadCount();
        MatrixOperations::Detail::parallelFor(100, [](int) {});
        QCOMPARE(QThreadPool::globalInstance()->stackSize(), 0u);
        QCOMPARE(QThreadPool::globalInstance()->expiryTimeout(), 30000);
        QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), count);
    }
    if (sanitizerSlowdown() > 1.0)
        QSKIP("a sanitizer's shadow memory leaves no address-space limit to test with");
    const QString said = runChildWithin(underLimitVariable, 800000 * 1024, {}, HangGuard::ms / 1000,
        [] {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QLatin1String(fittedVariable), QStringLiteral("1"));
            return environment;
        }());
    const QStringList fields = said.split(QLatin1Char(' '));
    QCOMPARE(fields.size(), 4);
    QCOMPARE(fields.at(0), QStringLiteral("4194304"));
    QCOMPARE(fields.at(1), QStringLiteral("-1"));
    const int threads = fields.at(2).toInt();
    QVERIFY2(threads >= 1 && threads <= QThread::idealThreadCount(), qPrintable(said));
    QVERIFY2(fields.at(3).toLongLong() < qint64(threads) * 24, qPrintable(said));
}

void TestPoolWaits::threadsThatFit_data()
{
    constexpr quint64 mib = quint64(1) << 20;
    QTest::addColumn<int>("wanted");
    QTest::addColumn<quint64>("room");
    QTest::addColumn<quint64>("perThread");
    QTest::addColumn<int>("threads");
    // By hand: floor((room / 4) / perThread), at most the wanted count, at least one.
    QTest::newRow("64 MiB: 16 / 4") << 15 << 64 * mib << 4 * mib << 4;
    QTest::newRow("100 MiB: 25 / 4") << 15 << 100 * mib << 4 * mib << 6;
    QTest::newRow("1 GiB: 64 fit, 8 wanted") << 8 << 1024 * mib << 4 * mib << 8;
    QTest::newRow("no room") << 15 << quint64(0) << 4 * mib << 1;
    QTest::newRow("threads that cost nothing") << 15 << 64 * mib << quint64(0) << 15;
    // 1,953 MiB of room with a thread at 4 + 128 + 8 MiB: 488.25 / 140 = 3.49.
    QTest::newRow("2,000,000 KiB, stack and BLAS server")
        << 8 << quint64(2000000) * 1024 << 140 * mib << 3;
    // 1,171.875 MiB: 292.97 / 140 = 2.09.
    QTest::newRow("1,200,000 KiB, stack and BLAS server")
        << 8 << quint64(1200000) * 1024 << 140 * mib << 2;
    QTest::newRow("a byte short of two") << 8 << 4 * 2 * 140 * mib - 1 << 140 * mib << 1;
}

void TestPoolWaits::threadsThatFit()
{
    QFETCH(int, wanted);
    QFETCH(quint64, room);
    QFETCH(quint64, perThread);
    QFETCH(int, threads);
    QCOMPARE(PoolThreads::threadsThatFit(wanted, room, perThread), threads);
}

// A pool thread brings a BLAS server with its buffer of 128 MiB and a stack of the process's
// stack limit: far more than its own stack.
void TestPoolWaits::perThreadCostCountsTheBlasServer()
{
    rlimit stack {};
    getrlimit(RLIMIT_STACK, &stack);
    const quint64 serverStack
        = stack.rlim_cur == RLIM_INFINITY ? quint64(8) << 20 : quint64(stack.rlim_cur);
    QCOMPARE(PoolThreads::addressSpacePerThread(),
        PoolThreads::stackBytesUnderLimit + (quint64(128) << 20) + serverStack);
}

// The child under the limit: what the first parallel step made of the pool, and the MiB its
// threads took.
[[noreturn]] void reportFittedPool()
{
    const quint64 before = ResourceLimits::addressSpaceHeld();
    MatrixOperations::Detail::parallelFor(100, [](int) {});
    const quint64 after = ResourceLimits::addressSpaceHeld();
    const QThreadPool *pool = QThreadPool::globalInstance();
    sayAndExit(QByteArray::number(pool->stackSize()) + ' '
        + QByteArray::number(pool->expiryTimeout()) + ' '
        + QByteArray::number(pool->maxThreadCount()) + ' '
        + QByteArray::number((after - before) >> 20));
}

int main(int argc, char *argv[])
{
    const QByteArray limit = qgetenv(underLimitVariable);
    if (!limit.isEmpty()) {
        setenv(limitLineVariable, "1", 1);
        startAgainUnder(argv, rlim_t(limit.toULongLong()), underLimitVariable);
    }
    if (!qgetenv(limitLineVariable).isEmpty() && qgetenv(fittedVariable).isEmpty())
        sayAndExit(ResourceLimits::outOfMemoryLine(QStringLiteral("PCA")).toUtf8());
    QCoreApplication application(argc, argv);
    if (!qgetenv(fittedVariable).isEmpty())
        reportFittedPool();
    if (!qgetenv(noThreadVariable).isEmpty())
        runWithoutThreads();
    TestPoolWaits test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_poolwaits.moc"
