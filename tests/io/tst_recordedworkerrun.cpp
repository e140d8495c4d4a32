/*
 * Checks that a recorded worker run loses nothing when several threads emit the worker's signals
 * at once. The worker starts its emitting threads, joins them and then quits its own thread;
 * runRecorded() returns the log lines and progress entries it collected. The test compares the
 * lines as a sorted set and the progress entries by their order within each emitter.
 */
#include "hangguard.h"
#include "recordedworkerrun.h"
#include "testthread.h"

#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

constexpr int emitters = 4;
constexpr int linesPerEmitter = 5000;

// Logs and reports progress from several threads at once, as commands do from pool tasks.
class ConcurrentlyLoggingWorker : public BaseWorkerClass
{
public:
    void doWork() override
    {
        std::vector<std::unique_ptr<TestThread>> threads;
        for (int e = 0; e < emitters; ++e) {
            // e is captured by value because the loop goes on changing it while the thread runs.
            threads.emplace_back(new TestThread([this, e]() {
                for (int i = 0; i < linesPerEmitter; ++i) {
                    emit appendLogItem(
                        LogListModel::Message, QStringLiteral("%1 %2").arg(e).arg(i));
                    emit updateProgress(e, double(i));
                }
            }));
            threads.back()->start();
        }
        // Joining first means that no signal is emitted after the worker's thread has been told to
        // quit.
        for (const std::unique_ptr<TestThread> &thread : threads)
            if (!thread->join(HangGuard::ms))
                qFatal("an emitting thread did not finish");
        QThread::currentThread()->quit();
    }
};

} // namespace

class TestRecordedWorkerRun : public QObject
{
    Q_OBJECT

private slots:
    void keepsEveryLineFromConcurrentEmitters();
};

void TestRecordedWorkerRun::keepsEveryLineFromConcurrentEmitters()
{
    const RecordedRun run = runRecorded(new ConcurrentlyLoggingWorker);
    QVERIFY(run.finished);

    QStringList expectedLines;
    for (int e = 0; e < emitters; ++e)
        for (int i = 0; i < linesPerEmitter; ++i)
            expectedLines.append(QStringLiteral("0|%1 %2").arg(e).arg(i));
    // Lines of different emitters may interleave in any order, so both lists are sorted before
    // they are compared.
    QStringList lines = run.lines;
    lines.sort();
    expectedLines.sort();
    QCOMPARE(lines, expectedLines);

    // Each emitter's own updates stay in the order it made them.
    QVector<int> next(emitters, 0);
    // An entry such as "update 2 0" is accepted only while next[2] is 0, so a lost, repeated or
    // swapped update fails.
    for (const QString &entry : run.progress) {
        const QStringList parts = entry.split(QLatin1Char(' '));
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts.at(0), QStringLiteral("update"));
        const int e = parts.at(1).toInt();
        QVERIFY(e >= 0 && e < emitters);
        QCOMPARE(parts.at(2).toInt(), next[e]);
        ++next[e];
    }
    QCOMPARE(next, QVector<int>(emitters, linesPerEmitter));
}

QTEST_MAIN(TestRecordedWorkerRun)
#include "tst_recordedworkerrun.moc"
