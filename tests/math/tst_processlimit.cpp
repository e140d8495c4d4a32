#include "functionsformultithreading.h"
#include "hangguard.h"
#include "matrixoperations.h"
#include "poolthreads.h"
#include "processlimitchild.h"
#include "resourcelimits.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <exception>
#include <sys/mman.h>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace {

// Set in the child whose pool is fitted and raised under a process limit.
const char fittedVariable[] = "CORVALA_TEST_POOL_UNDER_PROCESS_LIMIT";

// The child, as a user of its own with room for five more threads: the pool's count, expiry and
// count once raised, after a parallel step each time.
[[noreturn]] void fitUnderAProcessLimit()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(8);
    if (leaveRoomForThreads(5) == 0)
        sayAndExit("no limit");
    MatrixOperations::Detail::parallelFor(1000, [](int) {});
    const int fitted = pool->maxThreadCount();
    const int expiry = pool->expiryTimeout();
    PoolThreads::setThreadCount(8);
    MatrixOperations::Detail::parallelFor(1000, [](int) {});
    sayAndExit(QByteArray::number(fitted) + ' ' + QByteArray::number(expiry) + ' '
        + QByteArray::number(pool->maxThreadCount()));
}

} // namespace

class TestProcessLimit : public QObject
{
    Q_OBJECT

private slots:
    void addressSpaceHeldCountsAReservation();
    void threadLine_data();
    void threadLine();
    void poolLeavesRoomUnderAProcessLimit();
};

// The figure the pool's fitting and the failure line start from: address space reserved without
// a page behind it counts as much as any (VmSize, as RLIMIT_AS counts; not the resident set).
void TestProcessLimit::addressSpaceHeldCountsAReservation()
{
    const quint64 reserved = quint64(512) << 20;
    const quint64 before = ResourceLimits::addressSpaceHeld();
    void *reservation = mmap(
        nullptr, size_t(reserved), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reservation == MAP_FAILED)
        QSKIP("no room for 512 MiB of address space under this shell's limit");
    const quint64 after = ResourceLimits::addressSpaceHeld();
    munmap(reservation, size_t(reserved));
    QVERIFY(before > 0);
    const qint64 grown = qint64(after) - qint64(before);
    const qint64 slack = qint64(16) << 20;
    QVERIFY2(grown >= qint64(reserved) - slack && grown <= qint64(reserved) + slack,
        qPrintable(QStringLiteral("grew by %1 bytes").arg(grown)));
}

void TestProcessLimit::threadLine_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("superuserOnly");
    QTest::addColumn<QString>("line");
    // Without a process limit, or as the superuser whom it does not bind (a container's task
    // limit refuses the superuser's threads too), no limit is named.
    QTest::newRow("a thread not started")
        << 0 << false << QStringLiteral("PCA stopped: no thread could be started");
    QTest::newRow("std::thread's refusal")
        << 1 << false << QStringLiteral("PCA stopped: no thread could be started");
    QTest::newRow("the superuser under a process limit")
        << 2 << true << QStringLiteral("PCA stopped: no thread could be started");
    QTest::newRow("another system error")
        << 3 << false << QStringLiteral("PCA stopped after an error: \"Operation not permitted\"");
}

// "... of N" where the limit binds is the controller's child's line (tst_processcontroler).
void TestProcessLimit::threadLine()
{
    QFETCH(int, kind);
    QFETCH(bool, superuserOnly);
    QFETCH(QString, line);
    if (superuserOnly && geteuid() != 0)
        QSKIP("the process limit binds this user");
    rlimit saved {};
    QVERIFY(getrlimit(RLIMIT_NPROC, &saved) == 0);
    // The superuser is bound by no soft limit, finite or not; another user only without one.
    rlimit limit = saved;
    if (kind == 2)
        limit.rlim_cur = std::min<rlim_t>(saved.rlim_max, 100000);
    else if (geteuid() != 0)
        limit.rlim_cur = RLIM_INFINITY;
    if (limit.rlim_cur > limit.rlim_max || setrlimit(RLIMIT_NPROC, &limit) != 0)
        QSKIP("the hard process limit keeps the soft one where it binds this user");
    std::exception_ptr failure;
    if (kind == 0 || kind == 2)
        failure = std::make_exception_ptr(ResourceLimits::ThreadNotStarted());
    else if (kind == 1)
        failure = std::make_exception_ptr(
            std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)));
    else
        failure = std::make_exception_ptr(
            std::system_error(std::make_error_code(std::errc::operation_not_permitted)));
    const QString said = ResourceLimits::failureLine(QStringLiteral("PCA"), failure);
    setrlimit(RLIMIT_NPROC, &saved);
    QCOMPARE(said, line);
}

// With room for five more threads the pool takes two: three stay for a command's worker and
// progress threads and a probe child. Its idle threads may expire, and a raise to eight after a
// step still gets two, its own idle threads counted as room.
void TestProcessLimit::poolLeavesRoomUnderAProcessLimit()
{
    QString skipReason;
    const QString said
        = runChildAsUserOfItsOwn(fittedVariable, HangGuard::childMs / 1000, &skipReason);
    if (!skipReason.isEmpty())
        QSKIP(qPrintable(skipReason));
    QCOMPARE(said, QStringLiteral("2 30000 2"));
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(fittedVariable))
        fitUnderAProcessLimit();
    TestProcessLimit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_processlimit.moc"
