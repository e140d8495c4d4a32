#include "guithreadhandoff.h"

#include "finisheswithin.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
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

// What the worker wrote before the hand-off is what start reads in the GUI thread, and what
// the GUI thread wrote before finished is what the worker reads once run has returned; a
// thread sanitizer run checks both hand-overs as well.
void TestGuiThreadHandOff::fromAWorkerStartRunsInTheGuiThread()
{
    QFETCH(bool, finishLater);

    QObject sender; // lives in the GUI thread; its name change is the finished signal
    std::atomic<bool> finished { false };
    connect(&sender, &QObject::objectNameChanged, &sender, [&finished] { finished = true; });

    int writtenByWorker = 0;
    int seenInStart = -1;
    QThread *startThread = nullptr;
    QString writtenInGuiThread;
    QString seenByWorker;
    bool finishedBeforeReturn = false;
    std::unique_ptr<TestThread> worker(new TestThread([&] {
        writtenByWorker = 42;
        GuiThreadHandOff::run(&sender, &QObject::objectNameChanged, [&] {
            startThread = QThread::currentThread();
            seenInStart = writtenByWorker;
            const auto finish = [&sender, &writtenInGuiThread] {
                writtenInGuiThread = QStringLiteral("from the GUI thread");
                sender.setObjectName(QStringLiteral("finished"));
            };
            if (finishLater)
                QTimer::singleShot(20, &sender, finish);
            else
                finish();
        });
        finishedBeforeReturn = finished;
        seenByWorker = writtenInGuiThread;
    }));
    worker->start();
    QVERIFY(workerThreadFinishesSpinning(*worker));

    QCOMPARE(startThread, QCoreApplication::instance()->thread());
    QCOMPARE(seenInStart, 42);
    QVERIFY(finishedBeforeReturn);
    QCOMPARE(seenByWorker, QStringLiteral("from the GUI thread"));
}

QTEST_MAIN(TestGuiThreadHandOff)
#include "tst_guithreadhandoff.moc"
