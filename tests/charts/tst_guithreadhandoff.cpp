#include "guithreadhandoff.h"

#include "finisheswithin.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

class TestGuiThreadHandOff : public QObject
{
    Q_OBJECT

private slots:
    void fromAWorkerStartRunsInTheGuiThread_data();
    void fromAWorkerStartRunsInTheGuiThread();
};

void TestGuiThreadHandOff::fromAWorkerStartRunsInTheGuiThread_data()
{
    QTest::addColumn<bool>("finishLater");
    QTest::newRow("finished inside start") << false;
    QTest::newRow("finished after start has returned") << true;
}

// What the worker wrote before each hand-off is what start reads in the GUI thread, and what
// the GUI thread wrote before finished is what the worker reads once run has returned. The GUI
// thread takes its posted events as they come and never waits in its event loop, whose wake-up
// the sanitizer sees as an order: then only the hand-off orders the worker's writes before
// start's reads, and a thread sanitizer run reports one that does not acquire, round after round.
void TestGuiThreadHandOff::fromAWorkerStartRunsInTheGuiThread()
{
    QFETCH(bool, finishLater);
    const int rounds = 100;

    QObject sender; // lives in the GUI thread; its name change is the finished signal
    std::atomic<int> finishedRounds { 0 };
    connect(&sender, &QObject::objectNameChanged, &sender, [&finishedRounds] { ++finishedRounds; });

    int writtenByWorker = 0;
    QVector<int> seenInStart;
    bool startInGuiThread = true;
    QString writtenInGuiThread;
    QStringList seenByWorker;
    QVector<int> finishedBeforeReturn;
    std::unique_ptr<TestThread> worker(new TestThread([&] {
        for (int round = 1; round <= rounds; ++round) {
            writtenByWorker = round;
            GuiThreadHandOff::run(&sender, &QObject::objectNameChanged, [&, round] {
                startInGuiThread = startInGuiThread
                    && QThread::currentThread() == QCoreApplication::instance()->thread();
                seenInStart.append(writtenByWorker);
                const auto finish = [&sender, &writtenInGuiThread, round] {
                    writtenInGuiThread = QString::number(round);
                    sender.setObjectName(QString::number(round));
                };
                if (finishLater)
                    QMetaObject::invokeMethod(&sender, finish, Qt::QueuedConnection);
                else
                    finish();
            });
            finishedBeforeReturn.append(finishedRounds.load());
            seenByWorker.append(writtenInGuiThread);
        }
    }));
    worker->start();
    QVERIFY(workerThreadFinishesTakingPostedEvents(*worker));

    QVector<int> expected;
    QStringList expectedTexts;
    for (int round = 1; round <= rounds; ++round) {
        expected.append(round);
        expectedTexts.append(QString::number(round));
    }
    QVERIFY(startInGuiThread);
    QCOMPARE(seenInStart, expected);
    QCOMPARE(finishedBeforeReturn, expected);
    QCOMPARE(seenByWorker, expectedTexts);
}

QTEST_MAIN(TestGuiThreadHandOff)
#include "tst_guithreadhandoff.moc"
