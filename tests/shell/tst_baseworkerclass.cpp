/*
 * Runs scripts in a worker thread under a ProcessControler and compares the signals and result
 * items that come back. Most of this goes through run(), which starts the worker, waits for the
 * process to stop and copies what the spies saw into a Run. The tests of monitored waits hold
 * their computation on a semaphore until a tick was seen, so they do not depend on timing. Two
 * tests of file names need no thread and call exportFilePath on a worker directly. Tests that
 * export use a temporary directory of their own.
 */
#include "functionsformultithreading.h"
#include "hangguard.h"
#include "processcontroler.h"
#include "savefile.h"
#include "scriptedworker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <functional>

// Monitored waits and the table hand-over, run in the real worker thread.
class TestBaseWorkerClass : public QObject
{
    Q_OBJECT

private slots:
    void monitorCounter();
    void shortComputationStartsNoProgressThread();
    void interruptionSeenAfterComputation();
    void twoWaitsInARowBothTick();
    void tableWithoutDirectoryBecomesItem();
    // A slot ending in _data is no test of its own: Qt Test calls it first to fill the table that
    // the slot of the same name reads with QFETCH, once per row.
    void tableFileNames_data();
    void tableFileNames();
    void plotFileNames_data();
    void plotFileNames();
    void sameTitleTwice();
    void longAndCaseFoldedNames_data();
    void longAndCaseFoldedNames();
    void unwritableDirectory();

private:
    // Each signal list holds one entry per emission, which is the list of that emission's
    // arguments. The items are plain pointers that run() does not delete, so a test that expects
    // an item deletes it.
    struct Run
    {
        QList<QVariantList> starts, updates, stops, lines;
        QList<BaseResultItem *> items;
    };
    // Runs the script as a worker and records what reaches the GUI until the process ended.
    static bool run(const ScriptedWorker::Script &script, Run &record, bool quitAtEnd = true);
};

// Returns false if processStopped does not come within HangGuard::ms, or if the controller still
// reports a running process after a second wait of that length. The signal lists are filled only
// once the process has stopped, while items are added as they arrive.
bool TestBaseWorkerClass::run(const ScriptedWorker::Script &script, Run &record, bool quitAtEnd)
{
    ProcessControler controller;
    QSignalSpy starts(&controller, &ProcessControler::startProgress);
    QSignalSpy updates(&controller, &ProcessControler::updateProgress);
    QSignalSpy stops(&controller, &ProcessControler::stopProgress);
    QSignalSpy lines(&controller, &ProcessControler::appendLogItem);
    QSignalSpy stopped(&controller, &ProcessControler::processStopped);
    // Ties the lambda below to the thread and lifetime of this object. Being declared last, it is
    // destroyed before the spies and the controller, so nothing is added to record after run() has
    // returned.
    QObject context;
    connect(&controller, &ProcessControler::resultItemAvailable, &context,
        [&record](BaseResultItem *item) { record.items << item; });
    controller.startProcess(new ScriptedWorker(script, nullptr, quitAtEnd));
    if (!stopped.wait(HangGuard::ms))
        return false;
    // Handles events that are still queued, so that signals sent just before the stop reach the
    // spies before they are copied.
    QTest::qWait(0);
    // A QSignalSpy is itself a list of argument lists, so a plain assignment copies the emissions
    // out before the spy is destroyed.
    record.starts = starts;
    record.updates = updates;
    record.stops = stops;
    record.lines = lines;
    // processStopped may arrive while the controller still counts the process as running, so the
    // end of that state gets a wait of its own.
    return !controller.processRunning()
        || QTest::qWaitFor([&] { return !controller.processRunning(); }, HangGuard::ms);
}

// A computation that outlasts the progress timer's first interval is ticked until it is done.
void TestBaseWorkerClass::monitorCounter()
{
    const int index = 2;
    Run record;
    bool progressThreadFinished = false;
    // Written by the computation, not by the script, and read here after run() has returned.
    std::atomic<bool> tickedSeven { false };
    QVERIFY(run(
        [&](ScriptedWorker *worker) {
            std::atomic<double> counter { 0.0 };
            // The computation holds at 7 until a tick has reported it.
            QSemaphore seven;
            // The connection is direct so that the lambda runs in the thread that emits the tick.
            // A queued call would need the event loop of the worker's thread, which is busy with
            // this script, and the computation would wait for its semaphore in vain.
            connect(
                worker, &BaseWorkerClass::updateProgress, worker,
                [&seven](int, const double &value) {
                    // 7.0 is stored and read back without arithmetic, so an exact comparison
                    // holds.
                    if (value == 7.0)
                        seven.release();
                },
                Qt::DirectConnection);
            FunctionsForMultiThreading::TaskGroup group;
            group.run([&] {
                counter = 7.0;
                // Gives up after 10 seconds with false, so a missing tick fails the check of
                // tickedSeven and does not hang the test.
                tickedSeven = seven.tryAcquire(1, 10000);
                counter = 10.0;
            });
            worker->monitorAndWait(group, index, QStringLiteral("counting"), counter, 0.0, 10.0);
            // Read straight after the wait: the progress thread must have ended by the time
            // monitorAndWait returns.
            progressThreadFinished = worker->progressThread()->isFinished();
        },
        record));
    QVERIFY(tickedSeven.load());
    QVERIFY(progressThreadFinished);
    QCOMPARE(record.starts,
        (QList<QVariantList> { { index, QStringLiteral("counting"), 0.0, 10.0 } }));
    QVERIFY(!record.updates.isEmpty());
    // The tick only ever sees what the computation stored.
    bool sawSeven = false;
    for (const QVariantList &update : record.updates) {
        QCOMPARE(update.at(0).toInt(), index);
        const double value = update.at(1).toDouble();
        // A tick can read 0 before the task has begun and 10 between its last store and the end of
        // the monitoring.
        QVERIFY(value == 0.0 || value == 7.0 || value == 10.0);
        sawSeven = sawSeven || value == 7.0;
    }
    // Checks in the main thread what tickedSeven shows in the computation: the tick with 7 also
    // got through to the controller's signal.
    QVERIFY(sawSeven);
    QCOMPARE(record.stops, (QList<QVariantList> { { index } }));
}

// A computation that is done before the first tick still gets one start and one stop, but no
// update.
void TestBaseWorkerClass::shortComputationStartsNoProgressThread()
{
    Run record;
    // Begins as true, so the check below cannot pass unless the script has set it.
    bool progressThreadStarted = true;
    double counterAfterWait = 0.0;
    QVERIFY(run(
        [&](ScriptedWorker *worker) {
            std::atomic<double> counter { 0.0 };
            FunctionsForMultiThreading::TaskGroup group;
            group.run([&] { counter = 3.0; });
            worker->monitorAndWait(group, 1, QStringLiteral("short"), counter, 0.0, 3.0);
            counterAfterWait = counter.load();
            // A QThread that has run reports itself as finished, so only both answers being false
            // show that it was never started.
            progressThreadStarted
                = worker->progressThread()->isRunning() || worker->progressThread()->isFinished();
        },
        record));
    QVERIFY(!progressThreadStarted);
    QCOMPARE(counterAfterWait, 3.0);
    QCOMPARE(record.starts, (QList<QVariantList> { { 1, QStringLiteral("short"), 0.0, 3.0 } }));
    QVERIFY(record.updates.isEmpty());
    QCOMPARE(record.stops, (QList<QVariantList> { { 1 } }));
}

// A request to stop does not cut the wait short: monitorAndWait returns after the computation has
// ended, and the script can still see the request.
void TestBaseWorkerClass::interruptionSeenAfterComputation()
{
    ProcessControler controller;
    QSignalSpy stopped(&controller, &ProcessControler::processStopped);
    // The start of the monitoring triggers the cancellation, so the request belongs to the wait
    // under test and needs no timer.
    connect(&controller, &ProcessControler::startProgress, &controller,
        &ProcessControler::cancelWorkerThread);
    std::atomic<bool> computationDone { false }, interruptedAfterWait { false },
        doneAfterWait { false };
    controller.startProcess(new ScriptedWorker([&](ScriptedWorker *worker) {
        // The computation outlasts the request to stop: it ends only once it sees the request.
        QThread *workerThread = QThread::currentThread();
        FunctionsForMultiThreading::TaskGroup group;
        // The thread is taken outside the task because currentThread() in here would name the
        // thread that runs the task, which is not the one asked to stop.
        group.run([&, workerThread] {
            // Ends the loop even if no request ever comes.
            const QDeadlineTimer deadline(HangGuard::ms);
            while (!workerThread->isInterruptionRequested() && !deadline.hasExpired())
                QThread::msleep(5);
            computationDone = true;
        });
        std::atomic<double> counter { 0.0 };
        worker->monitorAndWait(group, 0, QStringLiteral("long"), counter, 0.0, 0.0);
        // True only if monitorAndWait stayed until the last statement of the task.
        doneAfterWait = computationDone.load();
        interruptedAfterWait = QThread::currentThread()->isInterruptionRequested();
    }));
    QVERIFY(stopped.wait(HangGuard::ms));
    QVERIFY(doneAfterWait.load());
    QVERIFY(interruptedAfterWait.load());
}

// The same worker monitors twice in a row, so its one progress thread must tick again after the
// first wait is over.
void TestBaseWorkerClass::twoWaitsInARowBothTick()
{
    Run record;
    QSemaphore ticks[2];
    std::atomic<bool> ticked[2] = { { false }, { false } };
    QVERIFY(run(
        [&](ScriptedWorker *worker) {
            connect(
                worker, &BaseWorkerClass::updateProgress, worker,
                [&ticks](int index, const double &) {
                    // Each index has its own semaphore, so a late tick of the first wait cannot
                    // release the second computation. The check also keeps the index within the
                    // array.
                    if (index == 0 || index == 1)
                        ticks[index].release();
                },
                Qt::DirectConnection);
            // Each computation holds until the monitor of its own wait has ticked.
            std::atomic<double> counter { 0.0 };
            for (int index : { 0, 1 }) {
                FunctionsForMultiThreading::TaskGroup group;
                // False after 10 seconds without a tick, which the checks after run() then report.
                group.run([&, index] { ticked[index] = ticks[index].tryAcquire(1, 10000); });
                worker->monitorAndWait(group, index, QStringLiteral("wait"), counter, 0.0, 0.0);
            }
        },
        record));
    QVERIFY(ticked[0].load());
    QVERIFY(ticked[1].load());
    int counts[2] = { 0, 0 };
    // The index of an update serves as the array position, which holds because the script passes
    // only 0 and 1.
    for (const QVariantList &update : record.updates)
        ++counts[update.at(0).toInt()];
    QVERIFY2(counts[0] > 0 && counts[1] > 0,
        qPrintable(QStringLiteral("%1 %2").arg(counts[0]).arg(counts[1])));
}

// With an empty export directory the table comes back as a result item and nothing is written or
// logged.
void TestBaseWorkerClass::tableWithoutDirectoryBecomesItem()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A file written under a relative path would land in this directory, where the check for an
    // empty listing would find it.
    QDir::setCurrent(dir.path());
    Run record;
    bool ok = false;
    QVERIFY(run(
        [&](ScriptedWorker *worker) {
            ok = worker->processTableResult<double>(
                QStringLiteral("Table 1"), { "A", "B" }, { "r1" }, { { 1.0, 2.5 } }, QString());
        },
        record));
    QVERIFY(ok);
    QCOMPARE(record.items.count(), 1);
    auto *item = qobject_cast<TableResultItem *>(record.items.first());
    QVERIFY(item);
    // The script ran in the worker thread, but the item has to belong to the main thread, where it
    // is used.
    QCOMPARE(item->thread(), QCoreApplication::instance()->thread());
    QCOMPARE(item->name(), QStringLiteral("Table 1"));
    QCOMPARE(item->horizontalHeaderLabels(), (QStringList { "A", "B" }));
    QCOMPARE(item->verticalHeaderLabels(), (QStringList { "r1" }));
    QCOMPARE(item->data(), (QVector<QVector<QVariant>> { { 1.0, 2.5 } }));
    // Variants of different numeric types can compare equal, so the type is checked separately.
    QCOMPARE(item->data().at(0).at(1).userType(), int(QMetaType::Double));
    QVERIFY(record.lines.isEmpty());
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    delete item;
}

// Runs of white space become one blank and are trimmed at the ends; slashes, backslashes and
// control characters become underscores. A title that leaves nothing, or only one or two dots, is
// replaced by "table".
void TestBaseWorkerClass::tableFileNames_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("white space") << QStringLiteral("  a  b\tc ") << QStringLiteral("a b c.txt");
    QTest::newRow("slash") << QStringLiteral("a/b") << QStringLiteral("a_b.txt");
    QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("a_b.txt");
    // Only the slash is replaced. The dots may stay, since ".._x.txt" is a plain name and no
    // longer a step to the parent directory.
    QTest::newRow("parent step") << QStringLiteral("../x") << QStringLiteral(".._x.txt");
    QTest::newRow("empty") << QString() << QStringLiteral("table.txt");
    QTest::newRow("dot") << QStringLiteral(".") << QStringLiteral("table.txt");
    QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("table.txt");
    // The letter after the escape must not be a hexadecimal digit, or it would be read as part of
    // the escape.
    QTest::newRow("control") << QStringLiteral("a\x01z") << QStringLiteral("a_z.txt");
}

void TestBaseWorkerClass::tableFileNames()
{
    QFETCH(QString, title);
    QFETCH(QString, fileName);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Exports go one level below the temporary directory, so a title that led to the parent would
    // leave a file there, which the second listing would show.
    const QString exportDirectory = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(exportDirectory));
    Run record;
    bool ok = false;
    QVERIFY(run(
        [&](ScriptedWorker *worker) {
            ok = worker->processTableResult<QVariant>(
                title, { "A" }, { "r" }, { { QVariant(3) } }, exportDirectory);
        },
        record));
    QVERIFY(ok);
    QVERIFY(record.items.isEmpty());
    QVERIFY(record.lines.isEmpty());
    // Hidden entries are asked for because ".._x.txt" begins with a dot and would be left out of
    // the listing on Unix.
    QCOMPARE(
        QDir(exportDirectory).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
        QStringList { fileName });
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList { "out" });
    QFile file(QDir(exportDirectory).filePath(fileName));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first line starts with a tab because the corner above the row labels is empty.
    QCOMPARE(file.readAll(), QByteArray("\tA\nr\t3\n"));
}

void TestBaseWorkerClass::plotFileNames_data()
{
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("fileNames");
    QTest::addColumn<QStringList>("warnings");

    // The title is trimmed, its double blank becomes one and its slash an underscore, which gives
    // "a_b c" after the piece.
    QTest::newRow("piece and title") << "barChart_" << QStringList { " a/b  c " }
                                     << QStringList { "barChart_a_b c.png" } << QStringList();
    QTest::newRow("piece alone") << "barChart" << QStringList { QString() }
                                 << QStringList { "barChart.png" } << QStringList();
    // Both titles come to nothing and fall back to "plot", so the second gets a number. The
    // warning quotes the title as it was given, here a single blank.
    QTest::newRow("nothing left") << "" << QStringList { "..", " " }
                                  << QStringList { "plot.png", "plot (2).png" }
                                  << QStringList { "file \"plot.png\" already written by this "
                                                   "process, plot \" \" is written to \"plot "
                                                   "(2).png\"" };
}

// The worker is never started: exportFilePath is called in the test's own thread, and its warnings
// arrive during the call.
void TestBaseWorkerClass::plotFileNames()
{
    QFETCH(QString, piece);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, fileNames);
    QFETCH(QStringList, warnings);

    QTemporaryDir dir;
    ScriptedWorker worker(nullptr);
    QStringList lines;
    connect(&worker, &BaseWorkerClass::appendLogItem,
        [&lines](LogListModel::Type type, const QString &text) {
            // A failed comparison only leaves this lambda, so the line is then missing from lines
            // as well.
            QCOMPARE(type, LogListModel::Warning);
            lines.append(text);
        });
    // The test itself creates no files between the calls, so a number in a name has to come from
    // what the worker remembers of earlier calls.
    for (int i = 0; i < titles.size(); ++i)
        QCOMPARE(worker.exportFilePath(titles.at(i), dir.path(), piece, QStringLiteral("png"),
                     QStringLiteral("plot"), QStringLiteral("plot")),
            dir.path() + QLatin1Char('/') + fileNames.at(i));
    QCOMPARE(lines, warnings);
}

// Three tables of one title from one worker end up in three files, with a warning for the second
// and the third.
void TestBaseWorkerClass::sameTitleTwice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Run record;
    QVERIFY(run(
        [&](ScriptedWorker *worker) {
            for (double value : { 1.0, 2.0, 3.0 })
                worker->processTableResult<double>(
                    QStringLiteral("T"), { "A" }, { "r" }, { { value } }, dir.path());
        },
        record));
    // A blank sorts before a dot, so the numbered names come ahead of "T.txt".
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
        (QStringList { "T (2).txt", "T (3).txt", "T.txt" }));
    // The value 2 shows that the second table went to the first numbered file and was not
    // overwritten by the third.
    QFile second(dir.filePath(QStringLiteral("T (2).txt")));
    QVERIFY(second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll(), QByteArray("\tA\nr\t2\n"));
    QCOMPARE(record.lines.count(), 2);
    QCOMPARE(record.lines.at(0).at(0).value<LogListModel::Type>(), LogListModel::Warning);
    QCOMPARE(record.lines.at(0).at(1).toString(),
        QStringLiteral("file \"T.txt\" already written by this process, table \"T\" is written to "
                       "\"T (2).txt\""));
    // The warning names the file the title would have had, "T.txt", and not "T (2).txt", which was
    // taken as well.
    QCOMPARE(record.lines.at(1).at(1).toString(),
        QStringLiteral("file \"T.txt\" already written by this process, table \"T\" is written to "
                       "\"T (3).txt\""));
}

namespace {

// Takes a QString so that the rows below can pass a literal or a QChar, which both convert in the
// call.
QString repeated(const QString &text, int times)
{
    return text.repeated(times);
}

// Filling all three places in one arg() call leaves a percent sign followed by a digit in a title
// untouched, which chained calls would not.
QString takenWarning(const QString &taken, const QString &title, const QString &written)
{
    return QStringLiteral("file \"%1\" already written by this process, table \"%2\" is written "
                          "to \"%3\"")
        .arg(taken, title, written);
}

} // namespace

void TestBaseWorkerClass::longAndCaseFoldedNames_data()
{
    // A name takes at most 248 bytes of UTF-8: the 255 of a file name less the seven of ".~" and
    // five letters under which a save file puts its bytes aside. So a stem before ".txt" has 244
    // bytes, before " (2).txt" 240.
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("fileNames");
    QTest::addColumn<QStringList>("warnings");

    const QString x300 = repeated("x", 300);
    // The first 250 characters equal those of x300, so both titles have the same first 244 bytes
    // and the second needs a number. Its stem is then cut to 240 bytes, which with " (2).txt"
    // makes 248 again.
    const QString sharedStart = repeated("x", 250) + repeated("y", 50);
    QTest::newRow("300 bytes of ASCII, and a title that cuts alike")
        << QString() << "txt" << QStringList { x300, sharedStart }
        << QStringList { repeated("x", 244) + ".txt", repeated("x", 240) + " (2).txt" }
        << QStringList { takenWarning(
               repeated("x", 244) + ".txt", sharedStart, repeated("x", 240) + " (2).txt") };
    // U+00E9 takes 2 bytes, U+4E2D 3, U+1F600 4 (a surrogate pair in UTF-16).
    QTest::newRow("150 accented letters")
        << QString() << "txt" << QStringList { repeated(QChar(0xE9), 150) }
        << QStringList { repeated(QChar(0xE9), 122) + ".txt" } << QStringList();
    // 86 characters of 3 bytes make 258. Of 244 bytes 81 whole characters fill 243, and of 240
    // bytes exactly 80 fit.
    const QString cjk = repeated(QChar(0x4E2D), 86);
    QTest::newRow("86 CJK characters twice")
        << QString() << "txt" << QStringList { cjk, cjk }
        << QStringList { repeated(QChar(0x4E2D), 81) + ".txt",
               repeated(QChar(0x4E2D), 80) + " (2).txt" }
        << QStringList { takenWarning(repeated(QChar(0x4E2D), 81) + ".txt", cjk,
               repeated(QChar(0x4E2D), 80) + " (2).txt") };
    // 61 characters of 4 bytes fill the 244 exactly. The cut must count bytes but fall between
    // whole characters, never inside a surrogate pair.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("surrogate pairs")
        << QString() << "txt" << QStringList { repeated(emoji, 70) }
        << QStringList { repeated(emoji, 61) + ".txt" } << QStringList();
    // 244 bytes end after the e of the 82nd letter; its accent stays with it, so both go.
    const QString accented = QStringLiteral("e") + QChar(0x301);
    // A letter with its accent takes 1 + 2 bytes, so 81 of them make 243.
    QTest::newRow("combining accents")
        << QString() << "txt" << QStringList { repeated(accented, 100) }
        << QStringList { repeated(accented, 81) + ".txt" } << QStringList();
    // The 244th byte is the blank. It is dropped after the cut, so the name does not end in a
    // blank before its suffix.
    QTest::newRow("blank at the cut")
        << QString() << "txt" << QStringList { repeated("a", 243) + " " + repeated("b", 60) }
        << QStringList { repeated("a", 243) + ".txt" } << QStringList();
    // The piece counts towards the limit: 9 bytes of "barChart_" leave 235 for the title.
    QTest::newRow("plot piece and suffix")
        << "barChart_"
        << "png" << QStringList { x300 }
        << QStringList { "barChart_" + repeated("x", 235) + ".png" } << QStringList();
    // Names that differ only in case count as the same file, while the spelling of each title is
    // kept. Numbered names are taken too: "ABC (2)" meets "Abc (2).txt" and gets a number of its
    // own.
    QTest::newRow("case") << QString() << "txt" << QStringList { "abc", "Abc", "ABC (2)" }
                          << QStringList { "abc.txt", "Abc (2).txt", "ABC (2) (2).txt" }
                          << QStringList { takenWarning("abc.txt", "Abc", "Abc (2).txt"),
                                 takenWarning("Abc (2).txt", "ABC (2)", "ABC (2) (2).txt") };
    // U+00C9 and U+00E9 are the capital and small form of one letter, so the comparison must fold
    // more than ASCII.
    QTest::newRow("case beyond ASCII")
        << QString() << "txt" << QStringList { QString(QChar(0xC9)), QString(QChar(0xE9)) }
        << QStringList { QString(QChar(0xC9)) + ".txt", QString(QChar(0xE9)) + " (2).txt" }
        << QStringList { takenWarning(QString(QChar(0xC9)) + ".txt", QString(QChar(0xE9)),
               QString(QChar(0xE9)) + " (2).txt") };
}

void TestBaseWorkerClass::longAndCaseFoldedNames()
{
    QFETCH(QString, piece);
    QFETCH(QString, suffix);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, fileNames);
    QFETCH(QStringList, warnings);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString exportDirectory = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(exportDirectory));
    ScriptedWorker worker(nullptr);
    QStringList lines;
    connect(&worker, &BaseWorkerClass::appendLogItem,
        [&lines](LogListModel::Type type, const QString &text) {
            QCOMPARE(type, LogListModel::Warning);
            lines.append(text);
        });
    for (int i = 0; i < titles.size(); ++i) {
        const QString path = worker.exportFilePath(
            titles.at(i), exportDirectory, piece, suffix, QStringLiteral("table"));
        QCOMPARE(path, exportDirectory + QLatin1Char('/') + fileNames.at(i));
        // Checks the expected names in the table itself against the limit, in bytes and not in
        // characters.
        QVERIFY(fileNames.at(i).toUtf8().size() <= 248);
        // Written twice, as a second run into the same directory does: replacing a file is
        // where a name too long for the save file's copy aside fails.
        for (int round = 0; round < 2; ++round) {
            SaveFile file(path);
            QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
            file.write(QByteArray::number(i));
            QVERIFY2(file.commit(), qPrintable(fileNames.at(i)));
        }
    }
    QCOMPARE(lines, warnings);
    QStringList expected = fileNames;
    // The expected names stand in the order of the titles, so both lists are sorted the same way
    // before they are compared.
    expected.sort();
    QStringList written = QDir(exportDirectory).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    written.sort();
    QCOMPARE(written, expected);
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList { "out" });
}

// A table that cannot be written makes processTableResult return false, logs one error and ends
// the process.
void TestBaseWorkerClass::unwritableDirectory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Below a regular file nothing can be created, even as root.
    const QString notADirectory = dir.filePath(QStringLiteral("file"));
    {
        QFile file(notADirectory);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    Run record;
    // Begins as true, so the false checked below has to come from the call.
    bool ok = true;
    std::atomic<bool> returned { false };
    // The worker does not quit by itself: only the failed hand-over ends the process.
    QVERIFY(run(
        [&](ScriptedWorker *worker) {
            ok = worker->processTableResult<double>(
                QStringLiteral("T"), { "A" }, { "r" }, { { 1.0 } }, notADirectory);
            // Shows that the failed call came back to the script, and did not end the thread from
            // within.
            returned = true;
        },
        record, false));
    QVERIFY(returned.load());
    QVERIFY(!ok);
    QCOMPARE(record.lines.count(), 1);
    QCOMPARE(record.lines.at(0).at(0).value<LogListModel::Type>(), LogListModel::Error);
    // Only the start of the message is compared; the reason after the colon is left open.
    const QString prefix
        = QStringLiteral("could not open file \"") + notADirectory + QStringLiteral("/T.txt\" : ");
    QVERIFY2(record.lines.at(0).at(1).toString().startsWith(prefix),
        qPrintable(record.lines.at(0).at(1).toString()));
}

// The class is declared in this source file, so the code that moc generates for it has to be
// included here, after the declaration.
QTEST_MAIN(TestBaseWorkerClass)
#include "tst_baseworkerclass.moc"
