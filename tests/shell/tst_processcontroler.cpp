/*
 * Drives a ProcessControler with scripted workers and checks what a user of it may rely on: one
 * process at a time, signals in the order of emission, cleanup after an exception or a cancel, and
 * reuse afterwards. A test hands startProcess a ScriptedWorker, whose lambda runs in the worker
 * thread, and then handles events until processRunning() turns false. The threads coordinate
 * through semaphores and atomics, and a counter passed to the worker shows that it was destroyed
 * exactly once. The case of a thread that cannot start needs a process limit, so it runs in a
 * child process, where main branches to runUnstartedWorker and the parent test compares the text
 * that the child says.
 */
#include "hangguard.h"
#include "matrixoperations.h"
#include "processcontroler.h"
#include "processlimitchild.h"
#include "scriptedworker.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <sys/resource.h>

#include <atomic>
#include <functional>
#include <new>
#include <stdexcept>

namespace {

// Runs step in the worker thread until the thread is asked to stop, for at most 20 s; tells
// whether it was asked.
bool spinUntilInterrupted(const std::function<void()> &step)
{
    // The deadline turns a missed interruption into a false return, which the callers store in
    // asked and check, instead of a hanging test.
    const QDeadlineTimer deadline(HangGuard::ms);
    while (!deadline.hasExpired()) {
        if (QThread::currentThread()->isInterruptionRequested())
            return true;
        // An empty function is allowed and makes the loop a plain wait; destroyedWhileRunning
        // passes {}.
        if (step)
            step();
        QThread::msleep(5);
    }
    return false;
}

// Set in the child whose worker thread cannot start.
const char unstartedVariable[] = "CORVALA_TEST_UNSTARTED_WORKER";

// Handles events until the controller is free again, for at most a minute.
bool waitUntilFree(ProcessControler &controller)
{
    const QDeadlineTimer deadline(HangGuard::ms);
    // The controller becomes free through cleanup queued to this thread, so sleeping alone would
    // never end the wait; events have to be handled in each round.
    while (controller.processRunning() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(5);
    }
    return !controller.processRunning();
}

// The child, as a user of its own: a command under a process limit that its threads fill, then
// the next one with room for its thread. Says the limit, the lines, whether the controller was
// free at once and whether each script ran.
[[noreturn]] void runUnstartedWorker(int &argc, char **argv)
{
    QCoreApplication application(argc, argv);
    ProcessControler controller;
    QStringList said;
    // Without a context object the lambda is called directly on emission, so a line's place among
    // the words added below shows when it was emitted.
    QObject::connect(&controller, &ProcessControler::appendLogItem,
        [&said](LogListModel::Type, const QString &text) { said << text; });
    // The limit must be in place before startProcess, as it has to stop the worker's thread from
    // being created. Zero means that no limit could be set up.
    const rlim_t limit = leaveRoomForThreads(0);
    if (limit == 0)
        sayAndExit("no limit");
    std::atomic<bool> firstRan { false };
    controller.startProcess(new ScriptedWorker([&](ScriptedWorker *) { firstRan = true; }));
    // Read straight after startProcess with no events handled in between, so "free" proves that
    // the failed start was cleaned up inside the call.
    said << (controller.processRunning() ? QStringLiteral("busy") : QStringLiteral("free"));
    // The same controller gets a second command, now with room for threads, to show that the
    // failed start left nothing behind that blocks it.
    if (leaveRoomForThreads(4) == 0)
        sayAndExit("no room");
    std::atomic<bool> nextRan { false };
    controller.startProcess(new ScriptedWorker([&](ScriptedWorker *) { nextRan = true; }));
    said << (waitUntilFree(controller) ? QStringLiteral("ended") : QStringLiteral("running"));
    said << (firstRan.load() ? QStringLiteral("first ran") : QStringLiteral("first not run"));
    said << (nextRan.load() ? QStringLiteral("next ran") : QStringLiteral("next not run"));
    // The limit stands before the first space and the parts after it are joined by '|', for
    // example "500 process stopped: ...|free|ended|first not run|next ran". The parent splits at
    // that first space, so nothing may be put in front of the number.
    sayAndExit(QByteArray::number(qulonglong(limit)) + ' ' + said.join(QLatin1Char('|')).toUtf8());
}

} // namespace

// The class has no data members, so tests share nothing through it and can run in any order or
// alone. Slots ending in _data supply the rows for the test of the same name.
class TestProcessControler : public QObject
{
    Q_OBJECT

private slots:
    void secondStartIsRefused();
    void restartRunsDoWorkOnce();
    void signalsArriveInOrder();
    void beginChangeHoldsWorker_data();
    void beginChangeHoldsWorker();
    void announcedObjectsLiveInGuiThread();
    void exceptionEndsProcess_data();
    void exceptionEndsProcess();
    void runningUntilCleanup();
    void cancelAndWait();
    void destroyedWhileRunning();
    void nullWorkerIsIgnored();
    void workerWhoseThreadCannotStart();

private:
    // Relies on the controller being the QObject parent of its thread; gives null when there is no
    // such child.
    static QThread *workerThread(ProcessControler &controller)
    {
        return controller.findChild<QThread *>();
    }
};

// The first worker is parked on a semaphore, so the second start is certain to meet a busy
// controller rather than racing with the end of the first.
void TestProcessControler::secondStartIsRefused()
{
    ProcessControler controller;
    QSignalSpy lines(&controller, &ProcessControler::appendLogItem);
    QSignalSpy stopped(&controller, &ProcessControler::processStopped);
    QSignalSpy running(&controller, &ProcessControler::processRunningChanged);
    QSemaphore entered, release;
    QAtomicInt firstDestroyed, refusedDestroyed;

    auto *first = new ScriptedWorker(
        [&](ScriptedWorker *) {
            entered.release();
            // The wait is bounded so that the worker thread returns even if the test never gets to
            // release it.
            release.tryAcquire(1, 20000);
        },
        &firstDestroyed);
    QPointer<BaseWorkerClass> firstPointer(first);
    controller.startProcess(first);
    // Acquired only once the script is running in its thread, not merely after startProcess has
    // returned.
    QVERIFY(entered.tryAcquire(1, 5000));
    QVERIFY(controller.processRunning());

    auto *refused = new ScriptedWorker(
        [](ScriptedWorker *) { QFAIL("refused worker ran"); }, &refusedDestroyed);
    QPointer<BaseWorkerClass> refusedPointer(refused);
    controller.startProcess(refused);
    // startProcess takes over even a worker it refuses and deletes it before returning: no events
    // have been handled since the call. A caller must not touch the pointer afterwards.
    QVERIFY(refusedPointer.isNull());
    QCOMPARE(refusedDestroyed.loadRelaxed(), 1);
    QCOMPARE(lines.count(), 1);
    QCOMPARE(lines.at(0).at(0).value<LogListModel::Type>(), LogListModel::Error);
    // The text is compared letter by letter, so a change of wording in the controller needs the
    // same change here.
    QCOMPARE(lines.at(0).at(1).toString(), QStringLiteral("there is allready a process running"));
    QVERIFY(!firstPointer.isNull());

    release.release();
    // Two changes are expected in all, true at the start and false at the end; the refused start
    // must not add one.
    QTRY_COMPARE_WITH_TIMEOUT(running.count(), 2, HangGuard::ms);
    QCOMPARE(running.at(0).at(0).toBool(), true);
    QCOMPARE(running.at(1).at(0).toBool(), false);
    QCOMPARE(stopped.count(), 1);
    QVERIFY(firstPointer.isNull());
    QCOMPARE(firstDestroyed.loadRelaxed(), 1);
    QCOMPARE(lines.count(), 1);
    QVERIFY(!controller.processRunning());
}

// Both runs use one controller. A count above 1 would mean that a start ran a worker's work again,
// and a stopped count other than 2 that an end was lost or doubled.
void TestProcessControler::restartRunsDoWorkOnce()
{
    ProcessControler controller;
    QSignalSpy stopped(&controller, &ProcessControler::processStopped);
    std::atomic<int> firstRuns { 0 }, secondRuns { 0 };

    controller.startProcess(new ScriptedWorker([&](ScriptedWorker *) { ++firstRuns; }));
    QTRY_VERIFY_WITH_TIMEOUT(!controller.processRunning(), HangGuard::ms);
    controller.startProcess(new ScriptedWorker([&](ScriptedWorker *) { ++secondRuns; }));
    QTRY_VERIFY_WITH_TIMEOUT(!controller.processRunning(), HangGuard::ms);
    QCOMPARE(stopped.count(), 2);
    QCOMPARE(firstRuns.load(), 1);
    QCOMPARE(secondRuns.load(), 1);
}

void TestProcessControler::signalsArriveInOrder()
{
    ProcessControler controller;
    // The connections below name this as context, so their lambdas run in the GUI thread even for
    // signals emitted by the worker thread. The list is therefore touched by one thread and needs
    // no lock.
    QStringList events;
    connect(&controller, &ProcessControler::processStarted, this,
        [&](const QString &title) { events << QStringLiteral("started ") + title; });
    connect(&controller, &ProcessControler::appendLogItem, this,
        [&](LogListModel::Type, const QString &text) { events << text; });
    connect(
        &controller, &ProcessControler::updateProgress, this, [&](int index, const double &value) {
            events << QStringLiteral("update %1 %2").arg(index).arg(value);
        });
    connect(&controller, &ProcessControler::processStopped, this,
        [&] { events << QStringLiteral("stopped"); });

    controller.startProcess(new ScriptedWorker([](ScriptedWorker *worker) {
        emit worker->processStarted(QStringLiteral("T"));
        // The remainder is 0 for i = 0, 50, 100 and 150, so four updates are mixed into 200 lines.
        // With the start and stop entries the list holds 206 entries, beginning "started T", "0",
        // "update 0 0", "1".
        for (int i = 0; i < 200; ++i) {
            emit worker->appendLogItem(LogListModel::Message, QString::number(i));
            if (i % 50 == 0)
                emit worker->updateProgress(0, i);
        }
    }));
    QTRY_VERIFY_WITH_TIMEOUT(!controller.processRunning(), HangGuard::ms);

    QStringList expected { QStringLiteral("started T") };
    for (int i = 0; i < 200; ++i) {
        expected << QString::number(i);
        if (i % 50 == 0)
            expected << QStringLiteral("update 0 %1").arg(i);
    }
    // The stop has to come after every line, although the worker may have finished emitting long
    // before the GUI thread handled the first one.
    expected << QStringLiteral("stopped");
    QCOMPARE(events, expected);
}

// The number selects which signal the script emits; each of the three must block the worker until
// its receiver has returned.
void TestProcessControler::beginChangeHoldsWorker_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("datasetBeginChange") << 0;
    QTest::newRow("matrixDataBeginChange") << 1;
    QTest::newRow("annotationsBeginChange") << 2;
}

// The worker sets written only after its emit returns, and the receiver reads it after a pause.
// With a blocking delivery the receiver still sees false; with a queued one the worker would have
// run on and set it to true.
void TestProcessControler::beginChangeHoldsWorker()
{
    QFETCH(int, which);

    ProcessControler controller;
    const QUuid uuid = QUuid::createUuid();
    std::atomic<bool> written { false };
    int calls = 0;
    // Both flags start at the value that fails the test, so a receiver that is never called cannot
    // pass for a good result.
    bool inGuiThread = false, sawWritten = true;
    QUuid received;
    auto receiver = [&](const QUuid &u) {
        ++calls;
        received = u;
        inGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        // Give a non-blocking worker time to run ahead.
        QThread::msleep(100);
        sawWritten = written.load();
    };
    connect(&controller, &ProcessControler::datasetBeginChange, this, receiver);
    connect(&controller, &ProcessControler::matrixDataBeginChange, this, receiver);
    // This signal carries an orientation too, hence the wrapper. A failing QCOMPARE returns from
    // the lambda before receiver is called, so calls then stays 0 as well.
    connect(&controller, &ProcessControler::annotationsBeginChange, this,
        [&](const QUuid &u, BaseMatrix::Orientation orientation) {
            QCOMPARE(orientation, BaseMatrix::column);
            receiver(u);
        });

    controller.startProcess(new ScriptedWorker([&, which](ScriptedWorker *worker) {
        if (which == 0)
            emit worker->datasetBeginChange(uuid);
        else if (which == 1)
            emit worker->matrixDataBeginChange(uuid);
        else
            emit worker->annotationsBeginChange(uuid, BaseMatrix::column);
        written = true;
    }));
    QTRY_VERIFY_WITH_TIMEOUT(!controller.processRunning(), HangGuard::ms);
    QCOMPARE(calls, 1);
    QCOMPARE(received, uuid);
    QVERIFY(inGuiThread);
    QVERIFY(!sawWritten);
    QVERIFY(written.load());
}

// Objects belong to the thread that creates them, here the worker's, which ends with the process.
// They have to be handed to the GUI thread before they are announced, and Qt can move only objects
// without a parent, which is why each is built with nullptr.
void TestProcessControler::announcedObjectsLiveInGuiThread()
{
    ProcessControler controller;
    QThread *guiThread = QCoreApplication::instance()->thread();
    QList<QObject *> received;
    QPointer<Project> project;
    QPointer<BaseDataset> dataset;
    connect(
        &controller, &ProcessControler::resultAvailable, this, [&](Result *r) { received << r; });
    connect(&controller, &ProcessControler::resultItemAvailable, this,
        [&](BaseResultItem *i) { received << i; });
    connect(&controller, &ProcessControler::projectAvailable, this, [&](Project *p) {
        received << p;
        project = p;
    });
    connect(&controller, &ProcessControler::datasetAvailable, this, [&](BaseDataset *d) {
        received << d;
        dataset = d;
    });

    // Plain pointers are enough, as the worker writes them and the test reads them only after the
    // process has ended.
    QObject *resultItemInResult = nullptr;
    QObject *datasetInProject = nullptr;
    controller.startProcess(new ScriptedWorker([&](ScriptedWorker *worker) {
        auto *result = new Result(nullptr, QStringLiteral("R"));
        auto *inner = new TableResultItem(nullptr, QStringLiteral("inner"));
        // Nested in the result and not announced itself, to check that the change of thread
        // reaches inner objects as well.
        result->appendResultItem(inner);
        resultItemInResult = inner;
        worker->announceResult(result);
        worker->announceResultItem(new TableResultItem(nullptr, QStringLiteral("item")));
        auto *newProject = new Project(nullptr);
        auto *projectDataset = new BaseDataset(nullptr);
        newProject->appendDataset(projectDataset);
        datasetInProject = projectDataset;
        worker->announceProject(newProject);
        worker->announceDataset(new BaseDataset(nullptr));
    }));
    QTRY_VERIFY_WITH_TIMEOUT(!controller.processRunning(), HangGuard::ms);

    // Result, item, project and dataset make four; the inner item and the project's dataset must
    // not be announced separately.
    QCOMPARE(received.count(), 4);
    for (QObject *object : received)
        QCOMPARE(object->thread(), guiThread);
    QCOMPARE(resultItemInResult->thread(), guiThread);
    QCOMPARE(datasetInProject->thread(), guiThread);

    // A rename in the GUI thread reaches the project at once, not queued to a dead thread.
    QSignalSpy renamed(project.data(), &Project::datasetNameChanged);
    static_cast<BaseDataset *>(datasetInProject)->setName(QStringLiteral("renamed"));
    // No events are handled after setName, so a queued delivery would still show 0 here.
    QCOMPARE(renamed.count(), 1);

    // The receivers keep what they are given, so the test has to delete the four announced objects
    // itself.
    for (QObject *object : received)
        delete object;
}

void TestProcessControler::exceptionEndsProcess_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("line");
    // What ran out, not the exception's name; a worker that gave no title is "process".
    rlimit limit {};
    QString underLimit;
    // The expected text depends on the environment of the test run. A soft limit of 2147483648
    // bytes gives 2048 MiB, with fractions cut off; without a limit, or if it cannot be read, the
    // suffix stays empty.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        underLimit = QStringLiteral(" under the address-space limit (ulimit -v) of %1 MiB")
                         .arg(quint64(limit.rlim_cur) / (1024 * 1024));
    QTest::newRow("bad_alloc") << 0
                               << QStringLiteral("process stopped: not enough memory") + underLimit;
    // An exception that carries a text has it quoted in the line; the int in the next row has none
    // to show.
    QTest::newRow("runtime_error") << 1 << QStringLiteral("process stopped after an error: \"x\"");
    QTest::newRow("int") << 2 << QStringLiteral("process stopped after an unknown error");
    // Thrown in pool tasks: the command's own name, the cause once.
    const QString pca = QStringLiteral("principal component analysis stopped: not enough memory");
    QTest::newRow("bad_alloc in parallelFor") << 3 << pca + underLimit;
    QTest::newRow("bad_alloc in a monitored task") << 4 << pca + underLimit;
}

// Each kind leaves the script by a different exception, yet the outcome must be the same: one
// error line, one stop, the worker destroyed once and the controller ready for another start.
void TestProcessControler::exceptionEndsProcess()
{
    QFETCH(int, kind);
    QFETCH(QString, line);

    ProcessControler controller;
    QSignalSpy lines(&controller, &ProcessControler::appendLogItem);
    QSignalSpy stopped(&controller, &ProcessControler::processStopped);
    QAtomicInt destroyed;
    controller.startProcess(new ScriptedWorker(
        [kind](ScriptedWorker *worker) {
            // A monitored wait in progress when the exception flies must not outlive it.
            worker->progressThread()->start();
            if (kind == 0)
                throw std::bad_alloc();
            if (kind == 1)
                throw std::runtime_error("x");
            // Gives the process a title, which replaces the word "process" at the head of the
            // expected line.
            if (kind == 3 || kind == 4)
                emit worker->processStarted(QStringLiteral("principal component analysis"));
            const auto step = [] {
                // Throws for i = 3, 10, 17 and so on, so several pool tasks may fail in one run;
                // the test still expects a single line.
                MatrixOperations::Detail::parallelFor(10000, [](int i) {
                    if (i % 7 == 3)
                        throw std::bad_alloc();
                });
            };
            if (kind == 3)
                step();
            if (kind == 4) {
                FunctionsForMultiThreading::TaskGroup group;
                group.run(step);
                // Nothing advances the counter, so the wait has to end through the failed task and
                // not through progress reaching its end.
                std::atomic<double> counter { 0.0 };
                worker->monitorAndWait(group, 0, QStringLiteral("step"), counter, 0.0, 1.0);
            }
            // Kind 2 matches no branch above and arrives here. Kinds 3 and 4 must have thrown
            // already; if their exception were swallowed in the pool, this throw would give the
            // "unknown error" line and fail the comparison.
            throw 42;
        },
        &destroyed));
    QTRY_VERIFY_WITH_TIMEOUT(!controller.processRunning(), HangGuard::ms);
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(destroyed.loadRelaxed(), 1);
    QCOMPARE(lines.count(), 1);
    QCOMPARE(lines.at(0).at(0).value<LogListModel::Type>(), LogListModel::Error);
    QCOMPARE(lines.at(0).at(1).toString(), line);

    // A second start on the same controller shows that the exception left no state behind; the
    // stop count then rises from 1 to 2.
    std::atomic<bool> ran { false };
    controller.startProcess(new ScriptedWorker([&](ScriptedWorker *) { ran = true; }));
    QTRY_VERIFY_WITH_TIMEOUT(!controller.processRunning(), HangGuard::ms);
    QVERIFY(ran.load());
    QCOMPARE(stopped.count(), 2);
}

// Separates the end of the thread from the end of the process: the controller counts as running
// until its cleanup has been handled in the GUI thread.
void TestProcessControler::runningUntilCleanup()
{
    ProcessControler controller;
    QSignalSpy lines(&controller, &ProcessControler::appendLogItem);
    controller.startProcess(new ScriptedWorker(nullptr));
    QThread *thread = workerThread(controller);
    QVERIFY(thread);

    // Without event processing the queued cleanup cannot run yet.
    QElapsedTimer timer;
    timer.start();
    // A plain sleep is needed here, because the QTRY macros handle events and would let the
    // cleanup run before it is checked that the controller is still busy.
    while (!thread->isFinished() && timer.elapsed() < HangGuard::ms)
        QThread::msleep(5);
    QVERIFY(thread->isFinished());
    QVERIFY(controller.processRunning());
    QAtomicInt refusedDestroyed;
    // In this gap the thread is done but its cleanup is pending, and a start must still be refused
    // with one line.
    controller.startProcess(new ScriptedWorker(nullptr, &refusedDestroyed));
    QCOMPARE(refusedDestroyed.loadRelaxed(), 1);
    QCOMPARE(lines.count(), 1);

    QTRY_VERIFY_WITH_TIMEOUT(!controller.processRunning(), HangGuard::ms);
    std::atomic<bool> ran { false };
    controller.startProcess(new ScriptedWorker([&](ScriptedWorker *) { ran = true; }));
    QVERIFY(controller.processRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!controller.processRunning(), HangGuard::ms);
    QVERIFY(ran.load());
    // Still the one line of the refusal: the accepted start added none.
    QCOMPARE(lines.count(), 1);
}

void TestProcessControler::cancelAndWait()
{
    ProcessControler controller;
    controller.cancelAndWait(); // idle: returns at once

    QSignalSpy stopped(&controller, &ProcessControler::processStopped);
    QSemaphore entered;
    QAtomicInt destroyed;
    std::atomic<bool> asked { false };
    auto *worker = new ScriptedWorker(
        [&](ScriptedWorker *self) {
            entered.release();
            // Begin-change signals must not deadlock against the waiting GUI thread.
            asked = spinUntilInterrupted([self] { emit self->datasetBeginChange(QUuid()); });
        },
        &destroyed);
    QPointer<BaseWorkerClass> pointer(worker);
    controller.startProcess(worker);
    // Makes sure that the cancel meets a script already at work.
    QVERIFY(entered.tryAcquire(1, 5000));
    // All the checks below follow without handling events in the test, so the worker must be
    // stopped and deleted, and processStopped emitted, by the time this call returns.
    controller.cancelAndWait();
    // True means that the script ended because it was asked to, not because its own deadline ran
    // out.
    QVERIFY(asked.load());
    QVERIFY(!controller.processRunning());
    QVERIFY(pointer.isNull());
    QCOMPARE(destroyed.loadRelaxed(), 1);
    QCOMPARE(stopped.count(), 1);
}

void TestProcessControler::destroyedWhileRunning()
{
    // Declared outside the block so that they outlive the controller, whose destructor has to end
    // a worker that still writes to them.
    QSemaphore entered;
    QAtomicInt destroyed;
    std::atomic<bool> asked { false };
    {
        ProcessControler controller;
        controller.startProcess(new ScriptedWorker(
            [&](ScriptedWorker *) {
                entered.release();
                asked = spinUntilInterrupted({});
            },
            &destroyed));
        QVERIFY(entered.tryAcquire(1, 5000));
    }
    // The destructor must have both requested the interruption and waited for the worker, as
    // nothing here waits after the block.
    QVERIFY(asked.load());
    QCOMPARE(destroyed.loadRelaxed(), 1);
}

// A null worker must leave no trace: no busy state, no error line and no running signal, not even
// a pair that cancels out.
void TestProcessControler::nullWorkerIsIgnored()
{
    ProcessControler controller;
    QSignalSpy lines(&controller, &ProcessControler::appendLogItem);
    QSignalSpy running(&controller, &ProcessControler::processRunningChanged);
    controller.startProcess(nullptr);
    QVERIFY(!controller.processRunning());
    QCOMPARE(lines.count(), 0);
    QCOMPARE(running.count(), 0);
}

// Under a process limit the worker's thread may not start: Qt then only warns, and no finished()
// ever comes. The command ends with its line at once, and the controller takes the next one.
void TestProcessControler::workerWhoseThreadCannotStart()
{
    // A filled reason means that the child could not be set up on this system, so the test is
    // skipped instead of failed.
    QString skipReason;
    const QString said
        = runChildAsUserOfItsOwn(unstartedVariable, HangGuard::childMs / 1000, &skipReason);
    if (!skipReason.isEmpty())
        QSKIP(qPrintable(skipReason));
    // For "500 process stopped: ..." the space is at 3, the limit is "500" and the text to compare
    // starts at 4. The limit differs between machines, so it is taken from the child and put into
    // the expected line.
    const int space = said.indexOf(QLatin1Char(' '));
    QVERIFY2(space > 0, qPrintable(said));
    const QString limit = said.left(space);
    QCOMPARE(said.mid(space + 1),
        QStringLiteral("process stopped: no thread could be started under the process limit "
                       "(ulimit -u) of %1|free|ended|first not run|next ran")
            .arg(limit));
}

int main(int argc, char *argv[])
{
    // Must come before QApplication is made: a process may have one application object, and the
    // child makes its own QCoreApplication. The call does not return, so the child never runs the
    // tests.
    if (qEnvironmentVariableIsSet(unstartedVariable))
        runUnstartedWorker(argc, argv);
    QApplication application(argc, argv);
    TestProcessControler test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_processcontroler.moc"
