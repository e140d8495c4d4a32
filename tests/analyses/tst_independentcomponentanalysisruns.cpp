/*
 * Drives the analysis worker through whole commands and checks what it publishes: tables, progress
 * rows, log lines and exported files. A test takes the fixture parameters, changes the fields it
 * cares about, and hands them to run(), which connects a Record to the worker's signals, lets the
 * test install its hooks, and executes the worker in a thread of its own. Usually stub() replaces
 * the estimator with diagonal matrices, so that expected tables follow by hand from the data.
 * Signals and estimator calls may come from several threads and share the Record's mutex. The
 * Record's contents are read without the lock once run() has returned, after its finished flag is
 * checked.
 */
#include "dataset.h"
#include "hangguard.h"
#include "independentcomponentanalysisworkerclass.h"
#include "result.h"
#include "tableresultitem.h"

#include "fasticafixture.h"
#include "finisheswithin.h"
#include "functionsformultithreading.h"
#include "tablefreespace.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

using Rows = QVector<QVector<double>>;
using Parameters = IndependentComponentAnalysisWorkerClass::Parameters;
using Worker = IndependentComponentAnalysisWorkerClass;

namespace {

const QStringList items { "i1", "i2", "i3", "i4", "i5" };
// x deviates from its mean 5 by −2, 0, 0, 0, 2 and y from its mean 10 by −1, −2, 1, 1, 1. Both
// sums of squares are 8 and the sum of products is 4, so dividing by 5 − 1 gives variances of 2
// and a covariance of 1.
const QVector<double> x { 3, 5, 5, 5, 7 };
const QVector<double> y { 9, 8, 11, 11, 11 };
// The tests also branch on these two texts. With several runs, sequential mode is expected to call
// the estimator with multiThreaded set, and simultaneous mode with it cleared.
const QString simultaneous = QStringLiteral("Perform runs simultaneously, each within a single thread");
const QString sequential = QStringLiteral("Perform runs sequentially with multiple threads");

// Two variables whose covariance matrix is [[2, 1], [1, 2]]: two components are kept.
QSharedPointer<BaseDataset> makeFixture()
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(items);
    // Each variable is a row and each item a column, so the vectors must be as long as the column
    // header, five here.
    dataset->appendVector<double>("x", x, BaseMatrix::row);
    dataset->appendVector<double>("y", y, BaseMatrix::row);
    return dataset;
}

// Baseline that tests adjust on the returned copy. Each call builds a dataset of its own, so two
// commands in one test share no data unless the test sets d_dataset itself.
Parameters parametersFor(int runs, const QString &mode)
{
    Parameters p;
    p.d_dataset = makeFixture();
    // Lies between the correlation 0.5 of x and y and the absolute correlation 1 of copies of one
    // variable, so copies from different runs join one cluster while x and y stay apart.
    p.d_clusteringCorrelationThreshold = 0.9;
    p.d_contrastFunction = "Hyperbolic tangent";
    // The stubbed runs reach an index of 1 and pass this; a test that wants no cluster raises it
    // above 1.
    p.d_credibilityIndexThreshold = 0.5;
    p.d_epsilon = 0.00001;
    p.d_finetuneMode = false;
    p.d_maximumIterations = 1000;
    p.d_multiThreadMode = mode;
    p.d_mu = 0.75;
    p.d_numberOfRunsToPerform = runs;
    p.d_proportionOfSamplesToUseInAnIteration = 1.0;
    p.d_searchTimeConstant = -1;
    // Identifiers and indexes run in parallel: entry i of the second list is the position of entry
    // i of the first. A test that swaps the dataset must replace both.
    p.d_selectedItemIdentifiersAndIndexes = { items, { 0, 1, 2, 3, 4 } };
    p.d_selectedVariableIdentifiersAndIndexes = { { "x", "y" }, { 0, 1 } };
    p.d_thresholdCumulativeExplainedVariance = 100.0L;
    p.d_thresholdMaximumNumberOfComponents = 2;
    p.d_distanceCorrelationThreshold = 1.0;
    return p;
}

// Signals arrive from the worker and from pool threads at once.
struct Record
{
    // A lock the thread sanitizer sees, unlike QMutex.
    std::mutex mutex;
    // Each entry is the log type as a number, a bar and the text, such as "2|could not …". Tests
    // select by the prefixes "1|" and "2|".
    QStringList lines;
    // Start, update and stop entries in the order they arrived, across all threads, which is what
    // lets tests compare the order of events on different rows.
    QStringList progress;
    // The record owns the published items, so the tables stay readable after the worker is
    // deleted.
    QList<QSharedPointer<BaseResultItem>> items;
    QList<Worker::EstimationCall> calls;
    // Set by run() before the worker thread starts; the handler for result items compares against
    // it.
    QThread *gui = nullptr;
    // Turns false at the first item that lives in another thread and stays false, so one check at
    // the end covers every item.
    bool itemsInGuiThread = true;
    bool finished = false;

    // Reads without the lock, as cells() and values() do, so call these only after run() has
    // returned.
    QStringList names()
    {
        QStringList names;
        for (const auto &item : items)
            names.append(item->name());
        return names;
    }
    // Returns the first item with this name. The cast assumes that the item is a table, so pass
    // only titles of tables.
    QVector<QVector<QVariant>> cells(const QString &name)
    {
        for (const auto &item : items)
            if (item->name() == name)
                return static_cast<const TableResultItem *>(item.data())->data();
        // A missing table yields a single cell holding a message, so a comparison fails and its
        // cause can be read from the value.
        return { { QStringLiteral("no table %1").arg(name) } };
    }
    // Same lookup as cells(), with every cell turned into a number. Text that is no number becomes
    // 0, so tables of names need cells() instead.
    Rows values(const QString &name)
    {
        for (const auto &item : items)
            if (item->name() == name) {
                Rows rows;
                for (const QVector<QVariant> &row :
                    static_cast<const TableResultItem *>(item.data())->data()) {
                    QVector<double> r;
                    for (const QVariant &v : row)
                        r.append(v.toDouble());
                    rows.append(r);
                }
                return rows;
            }
        // NaN equals nothing and fails every range check, so a missing table can't pass for an
        // expected one.
        return { { std::numeric_limits<double>::quiet_NaN() } };
    }
};

// Run r of a stub series: S = [[±1, 0], [0, 1]], the sign alternating, so the components are
// ±x and y; A is its own inverse.
Rows stubSeparating(int call) { return { { call % 2 ? -1.0 : 1.0, 0.0 }, { 0.0, 1.0 } }; }

void run(Record &record, Parameters p, const std::function<void(Worker *)> &prepare)
{
    // The worker gets the address of the by-value parameter p, which lives until this function
    // returns. The worker is therefore deleted before that, at the end.
    auto *worker = new Worker(nullptr, &p);
    // Must be set before the thread starts, because the handlers read it from other threads.
    record.gui = QThread::currentThread();
    // Handlers run at once in whichever thread emits. The recorded order is then the real one, and
    // nothing waits for an event loop; the price is that each handler that touches the record must
    // lock it.
    const auto direct = Qt::DirectConnection;
    QObject::connect(worker, &BaseWorkerClass::appendLogItem, worker,
        [&record](LogListModel::Type type, const QString &text) {
            const std::lock_guard<std::mutex> locker(record.mutex);
            record.lines.append(QString::number(int(type)) + QLatin1Char('|') + text);
        }, direct);
    QObject::connect(worker, &BaseWorkerClass::startProgress, worker,
        [&record](int index, const QString &label, double, double maximum) {
            // The unnamed third argument, the minimum, is dropped: an entry reads "start", row,
            // label, maximum, as in "start 1 Scaling independent components with l2norm 6".
            const std::lock_guard<std::mutex> locker(record.mutex);
            record.progress.append(QStringLiteral("start %1 %2 %3").arg(index).arg(label).arg(maximum));
        }, direct);
    QObject::connect(worker, &BaseWorkerClass::stopProgress, worker,
        [&record](int index) {
            const std::lock_guard<std::mutex> locker(record.mutex);
            record.progress.append(QStringLiteral("stop %1").arg(index));
        }, direct);
    QObject::connect(worker, &BaseWorkerClass::updateProgress, worker,
        [&record](int index, double value) {
            const std::lock_guard<std::mutex> locker(record.mutex);
            record.progress.append(QStringLiteral("update %1 %2").arg(index).arg(value));
        }, direct);
    QObject::connect(worker, &BaseWorkerClass::resultItemAvailable, worker,
        [&record](BaseResultItem *item) {
            const std::lock_guard<std::mutex> locker(record.mutex);
            // Tables may be made in the worker thread or in pool threads, yet each must already
            // belong to the thread that called run() when it is announced.
            if (item->thread() != record.gui)
                record.itemsInGuiThread = false;
            record.items.append(QSharedPointer<BaseResultItem>(item));
        }, direct);
    // Results aren't examined, but the receiver has to delete them.
    QObject::connect(worker, &BaseWorkerClass::resultAvailable, worker,
        [](Result *result) { delete result; }, direct);
    // Runs in the calling thread before the worker moves, so hooks are in place before any work
    // begins. Connections made here come after those above, so their slots see an item only once
    // it has been recorded.
    if (prepare)
        prepare(worker);
    QThread thread;
    worker->moveToThread(&thread);
    // The worker is the context object and lives in the new thread by then, so doWork() runs
    // there. handOver() is the last step of that thread and pairs with takeOver() below, which
    // follows the wait.
    QObject::connect(&thread, &QThread::started, worker, [worker]() {
        worker->doWork();
        BaseWorkerClass::handOver();
    });
    thread.start();
    // The outcome is kept rather than asserted here: a QVERIFY in a helper would only leave the
    // helper, so each test checks record.finished itself.
    const bool finished = workerThreadFinishesSpinning(thread);
    BaseWorkerClass::takeOver();
    {
        // Takes over what the worker thread wrote, through a lock the sanitizer sees.
        const std::lock_guard<std::mutex> locker(record.mutex);
        record.finished = finished;
    }
    // The thread has to be done with the worker by now, and p, whose address the worker was given,
    // is still alive.
    delete worker;
}

// S for one estimation call: n counts every call from 0, onRow the earlier calls on the same
// progress row (a block's runs in order).
using Separating = std::function<Rows(int n, int onRow, const Worker::EstimationCall &)>;

// A stub estimator, S = stubSeparating(n) unless separating is given, A = S; behaviour(call
// number from 0) may stop the thread, wait or return false.
void stub(Worker *worker, Record &record,
    std::function<bool(int, const Worker::EstimationCall &)> behaviour = {},
    Separating separating = {})
{
    // The two functions are copied into the estimator, but the record is held by reference and
    // must outlive the worker. run() ensures that by deleting the worker before it returns.
    worker->d_estimator = [&record, behaviour, separating](const Worker::EstimationCall &call,
                              const Worker::WhitenedData &, Rows &A, Rows &S) {
        int n;
        int onRow = 0;
        {
            // Numbering, counting and appending happen under one lock, so n is unique and is also
            // the call's index in record.calls, even when blocks call at the same moment.
            const std::lock_guard<std::mutex> locker(record.mutex);
            n = record.calls.size();
            // Counts the calls already made on this row. For a row that serves one block, this is
            // the position of the attempt within the block.
            for (const Worker::EstimationCall &earlier : qAsConst(record.calls))
                if (earlier.progressIndex == call.progressIndex)
                    ++onRow;
            record.calls.append(call);
        }
        // Outside the lock on purpose: the given functions may wait or lock the same mutex
        // themselves, which would deadlock if it were still held. They can thus run in several
        // threads at once.
        S = separating ? separating(n, onRow, call) : stubSeparating(n);
        // Right as an inverse for diagonals of ±1. A test that supplies other values gets A equal
        // to S all the same.
        A = S;
        // False reports an attempt that didn't succeed, after which the worker may try again; the
        // matrices are filled in either way.
        return behaviour ? behaviour(n, call) : true;
    };
}

QVector<double> negated(const QVector<double> &v)
{
    QVector<double> result;
    for (double value : v)
        result.append(-value);
    return result;
}

// Tables of components have a row per item and a column per component, while the tests write their
// expectations as one vector per component. All rows of the input must be equally long.
Rows transposed(const Rows &a)
{
    // value(0) gives an empty row when there are none, so an empty input returns an empty result
    // instead of reading out of range.
    Rows t(a.value(0).size(), QVector<double>(a.size()));
    for (int i = 0; i < a.size(); ++i)
        for (int j = 0; j < a.at(i).size(); ++j)
            t[j][i] = a.at(i).at(j);
    return t;
}

// In the order the worker publishes them. Tests compare the whole list, or its first two entries
// when a stop falls before the distance correlations are complete.
const QStringList consensusTitles { "Credibility summary", "Consensus independent components",
    "Distance correlations between consensus independent component",
    "Filtering results based on independency and CI", "Final set of sources",
    "Consensus mixing matrix" };

// Titles for run r, counted from 1. Tests pick from the list by position: 0 is the mixing matrix,
// 1 the separating matrix, 2 the components. The spellings must equal the published ones letter
// for letter.
QStringList runTitles(int r)
{
    const QString t = QStringLiteral("ICA run %1 - ").arg(r);
    return { t + "Mixing matrix", t + "Seperating matrix", t + "Independent components" };
}

// The values row 0 shows while the runs go on: the finished runs, counted.
QList<double> finishedRunCounts(const QStringList &progress)
{
    QList<double> counts;
    // Row 0 is used by other steps too, such as the clustering. Each new start on row 0 decides
    // whether the updates that follow it belong to the runs.
    bool running = false;
    for (const QString &line : progress) {
        // The trailing space keeps a row such as 01 or 0x out of the match, and mid(9) below cuts
        // off exactly "update 0 ", so "update 0 3" gives 3.
        if (line.startsWith(QLatin1String("start 0 ")))
            running = line.startsWith(QLatin1String("start 0 Peforming ICA runs"));
        else if (running && line.startsWith(QLatin1String("update 0 ")))
            counts.append(line.mid(9).toDouble());
    }
    return counts;
}

// The tables a run of the fixture writes before its runs' tables.
const QStringList whiteningTitles { "Covariance matrix", "Eigenvalue summary", "Eigenvectors",
    "whitening matrix", "Dewhitening matrix", "Whitened matrix" };

// All titles of a complete command in writing order: 6 + 3 = 9 for one run and 6 + 3·runs + 6 for
// more, so 18 for two runs.
QStringList planOf(int runs)
{
    QStringList titles = whiteningTitles;
    // A single run carries no run number in its titles and has no consensus to compute, so it ends
    // after its own three tables.
    if (runs == 1)
        return titles
            + QStringList { "ICA - Mixing matrix", "ICA - Seperating matrix",
                  "ICA - Independent components" };
    for (int r = 1; r <= runs; ++r)
        titles += runTitles(r);
    return titles + consensusTitles;
}

// Builds the lists as they stand in the log, \"a\", \"b\", so that tests can compare whole
// messages.
QString quotedList(const QStringList &titles)
{
    QStringList quoted;
    for (const QString &title : titles)
        quoted.append(QLatin1Char('"') + title + QLatin1Char('"'));
    return quoted.join(QStringLiteral(", "));
}

// Subdirectories are left out, which the failed export test relies on. Sorting uses the same
// comparison as fileNames(), so the two lists can be compared directly.
QStringList filesIn(const QString &directory)
{
    QStringList files = QDir(directory).entryList(QDir::Files);
    std::sort(files.begin(), files.end());
    return files;
}

// Turns titles into the sorted file names they are exported under, one ".txt" file per table.
QStringList fileNames(const QStringList &titles)
{
    QStringList names;
    for (const QString &title : titles)
        names.append(title + QStringLiteral(".txt"));
    std::sort(names.begin(), names.end());
    return names;
}

// The values 1 to n, which a row counting finished runs must show without a gap, a repeat or a
// step back.
QList<double> oneTo(int n)
{
    QList<double> values;
    for (int i = 1; i <= n; ++i)
        values.append(i);
    return values;
}

// Holds every thread of the global pool with a task of its own until it goes out of scope (or
// a minute has passed), so that the command can only use the thread that waits.
class PoolHold
{
public:
    explicit PoolHold(int threads)
        : d_state(std::make_shared<State>())
    {
        // Each task captures the shared pointer by value, so the flags it polls stay valid however
        // long it runs.
        for (int t = 0; t < threads; ++t)
            d_futures.append(d_handOff.run([state = d_state] {
                // Counted by the task itself once it occupies a thread, so holding() reports tasks
                // that really run and not ones still queued.
                ++state->holding;
                const QDeadlineTimer deadline(HangGuard::ms);
                // The deadline lets the thread go even if nobody releases it, so a failing test
                // can't block the pool for good.
                while (!state->released && !deadline.hasExpired())
                    QThread::msleep(1);
            }));
    }
    ~PoolHold()
    {
        // Must come before the waits below; otherwise each of them would last until the tasks' own
        // deadline.
        d_state->released = true;
        for (const QFuture<void> &future : qAsConst(d_futures))
            finishesWithin(HangGuard::ms, future);
        d_handOff.collect();
    }
    // Waits until every task occupies a thread or the time is up, and returns the number reached.
    // The caller compares it with the number wanted, since a smaller one means that some pool
    // thread is still free.
    int holding(int milliseconds) const
    {
        const QDeadlineTimer deadline(milliseconds);
        while (d_state->holding < d_futures.size() && !deadline.hasExpired())
            QThread::msleep(1);
        return d_state->holding;
    }

private:
    // Shared by the hold and its tasks. Both members are atomic because the tasks and the test's
    // thread use them without a lock.
    struct State
    {
        std::atomic<int> holding { 0 };
        std::atomic<bool> released { false };
    };
    // Outlives the futures, which the destructor waits for.
    FunctionsForMultiThreading::TaskHandOff d_handOff;
    std::shared_ptr<State> d_state;
    QList<QFuture<void>> d_futures;
};

} // namespace

// Qt Test calls the private slots: a slot ending in _data supplies the rows for the test of the
// same name, and init() and cleanup() surround every row. The thread count set by one test
// therefore doesn't reach the next.
class TestIndependentComponentAnalysisRuns : public QObject
{
    Q_OBJECT

private slots:
    // A fixed count makes the division into blocks, and with it the progress rows, the same on
    // every machine. Tests that need another count set it after this.
    void init() { QThreadPool::globalInstance()->setMaxThreadCount(8); }
    void cleanup()
    {
        QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    }
    void contrastCodes_data();
    void contrastCodes();
    void singleRunRetriesAndUsesUncentredData();
    void severalRunsGiveTheConsensus_data();
    void severalRunsGiveTheConsensus();
    void consensusStepsShowTheirRows();
    void stopEndsTheRuns_data();
    void stopEndsTheRuns();
    void solverFailureIsNotRetried();
    void noClusterStillEndsWithEmptyTables();
    void failedEigenStepEndsWithoutMixingMatrix();
    void realEstimatorAgreesAcrossModes();
    void blocksCarryTheirRuns_data();
    void blocksCarryTheirRuns();
    void laterBlocksFinishingFirstKeepRunOrder();
    void finishesWhileEveryPoolThreadIsHeld();
    void failedExport_data();
    void failedExport();
    void consensusByHand_data();
    void consensusByHand();
    void stoppedRunNamesItsTables_data();
    void stoppedRunNamesItsTables();
    void runTablesNeedTheirRoomBeforeTheFirst_data();
    void runTablesNeedTheirRoomBeforeTheFirst();
    void planKeepsTheComponentsTheRankLets_data();
    void planKeepsTheComponentsTheRankLets();
    void stopBeforeDistanceCorrelationsSkipsThem();
    void stopDuringDistanceCorrelationsEndsThem();
};

void TestIndependentComponentAnalysisRuns::contrastCodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::newRow("power 3") << "Raise to power 3" << 10;
    QTest::newRow("tanh") << "Hyperbolic tangent" << 20;
    QTest::newRow("gaussian") << "Gaussian" << 30;
    QTest::newRow("skewness") << "Skewness" << 40;
    // A name that isn't among the four falls back to 30, the code for the Gaussian, instead of
    // being refused.
    QTest::newRow("unknown") << "Tanh" << 30;
}

// Follows the contrast function from its name in the parameters to the code the estimator
// receives; the stub only records the call.
void TestIndependentComponentAnalysisRuns::contrastCodes()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    Parameters p = parametersFor(1, sequential);
    p.d_contrastFunction = name;
    Record record;
    run(record, p, [&record](Worker *w) { stub(w, record); });
    QVERIFY(record.finished);
    QCOMPARE(record.calls.size(), 1);
    QCOMPARE(record.calls.at(0).contrastCode, code);
}

void TestIndependentComponentAnalysisRuns::singleRunRetriesAndUsesUncentredData()
{
    Record record;
    // Calls 0 and 1 report failure and call 2 succeeds, so a single run must take exactly three
    // attempts.
    run(record, parametersFor(1, simultaneous), [&record](Worker *w) {
        stub(w, record, [](int n, const Worker::EstimationCall &) { return n == 2; });
    });
    QVERIFY(record.finished);
    QCOMPARE(record.calls.size(), 3);
    // With one run there is nothing to run side by side, so the estimator may use several threads
    // although the simultaneous mode was asked for.
    QVERIFY(record.calls.at(2).multiThreaded);
    // The first six tables come from the whitening. That just three follow shows that the failed
    // attempts published nothing.
    QCOMPARE(record.names().mid(6),
        (QStringList { "ICA - Mixing matrix", "ICA - Seperating matrix",
            "ICA - Independent components" }));
    // The third call's S = [[1, 0], [0, 1]]: the components are x and y as stored.
    QCOMPARE(record.values("ICA - Independent components"), transposed(Rows { x, y }));
}

void TestIndependentComponentAnalysisRuns::severalRunsGiveTheConsensus_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("sequential") << sequential;
    QTest::newRow("simultaneous") << simultaneous;
}

void TestIndependentComponentAnalysisRuns::severalRunsGiveTheConsensus()
{
    QFETCH(QString, mode);
    Record record;
    // The sign alternates by run, not by the order in which pool threads reach the stub: run 1
    // (x) must seed the clusters whichever block calls first. Sequential runs share one row;
    // simultaneous runs have a row each, from row 2.
    const bool oneRowEach = mode == simultaneous;
    run(record, parametersFor(3, mode), [&record, oneRowEach](Worker *w) {
        stub(w, record, {}, [oneRowEach](int, int onRow, const Worker::EstimationCall &call) {
            // Gives runs 0, 1, 2 in both modes. Sequentially all calls share a row and onRow
            // counts them; simultaneously three runs on eight threads make blocks of one, so onRow
            // is 0 and the row number 2, 3 or 4 tells the run.
            const int runIndex = onRow + (oneRowEach ? call.progressIndex - 2 : 0);
            return stubSeparating(runIndex);
        });
    });
    QVERIFY(record.finished);
    QVERIFY(record.itemsInGuiThread);
    QStringList names = record.names().mid(6);
    // Three runs with three tables each. Blocks may publish in any order, so both lists are sorted
    // before they are compared.
    QStringList perRun = names.mid(0, 9);
    std::sort(perRun.begin(), perRun.end());
    QStringList expected = runTitles(1) + runTitles(2) + runTitles(3);
    std::sort(expected.begin(), expected.end());
    QCOMPARE(perRun, expected);
    // The consensus starts only after all runs, in the worker's own order, so these titles are
    // compared unsorted.
    QCOMPARE(names.mid(9), consensusTitles);
    QVERIFY(record.progress.contains("update 0 3"));
    for (const Worker::EstimationCall &call : record.calls)
        QCOMPARE(call.multiThreaded, mode == sequential);
    if (mode == simultaneous) {
        // Three one-run blocks on rows 2, 3 and 4.
        QList<int> rows;
        for (const Worker::EstimationCall &call : record.calls)
            rows.append(call.progressIndex);
        std::sort(rows.begin(), rows.end());
        QCOMPARE(rows, (QList<int> { 2, 3, 4 }));
    }
    // x and y correlate by 0.5 (centred: 4 / 8), below 0.9: two clusters of all three runs,
    // sign-aligned, so the consensus components are x and y; each is a final source, and with
    // S = [x; y] = X the mixing matrix is the identity.
    QCOMPARE(record.values("Consensus independent components"), transposed(Rows { x, y }));
    // Per consensus component, the size of its cluster and its credibility index: all three runs
    // agree on both components.
    QCOMPARE(record.values("Credibility summary"), (Rows { { 3, 1 }, { 3, 1 } }));
    // With S = X both products are [[133, 254], [254, 508]], for instance 9 + 3·25 + 49 = 133. One
    // times the inverse of the other is the identity, but the inverse is computed numerically,
    // hence the tolerance.
    const Rows A = record.values("Consensus mixing matrix");
    QCOMPARE(A.size(), 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            QVERIFY(std::abs(A.at(i).at(j) - (i == j ? 1.0 : 0.0)) < 1e-12);
}

// Pins the labels, order and maxima of the progress rows after the runs, so a renamed or moved
// step shows up here.
void TestIndependentComponentAnalysisRuns::consensusStepsShowTheirRows()
{
    Record record;
    run(record, parametersFor(3, sequential), [&record](Worker *w) { stub(w, record); });
    QVERIFY(record.finished);
    // Skips the 6 whitening tables and 3·3 run tables.
    QCOMPARE(record.names().mid(15), consensusTitles);

    // From the clustering on: K = 6 components of three runs, q = 2 consensus components and
    // n = 2 variables give the maxima; row 1 closes before each of its steps opens.
    const int from = record.progress.indexOf("start 0 Clustering independent components 0");
    // indexOf() gives −1 if the label is absent, and mid() would then not begin at the clustering
    // step.
    QVERIFY(from >= 0);
    QStringList starts;
    QStringList row1;
    for (const QString &entry : record.progress.mid(from)) {
        if (entry.startsWith("start "))
            starts.append(entry);
        // Seven characters reduce any start entry to "start 1", whatever its label, and leave the
        // shorter "stop 1" whole.
        if (entry.startsWith("start 1 ") || entry == "stop 1")
            row1.append(entry.left(7));
    }
    // The connection matrix compares each pair of components once, so six components give 6·5 / 2
    // = 15.
    QCOMPARE(starts,
        QStringList({ "start 0 Clustering independent components 0",
            "start 1 Centering independent components 6",
            "start 1 Scaling independent components with l2norm 6",
            "start 1 Calculating independent components connection matrix 15",
            "start 1 Calculating consensus independent components 0",
            "start 1 Exporting credibility summary 0",
            "start 1 Exporting consensus independent components 0",
            "start 0 Calculating correlations between consensus independent components 0",
            "start 1 Calculating distance correlation matrix 1",
            "start 1 Exporting correlations between consensus independent components 0",
            "start 1 Detecting dependency between consensus independent components 0",
            "start 0 Calculating consensus mixing matrix 0",
            "start 1 Calculating consensus independent components scalar product matrix 1",
            "start 1 Calculating inverse of consensus independent components scalar product "
            "matrix 2",
            "start 1 Fetching data 2", "start 1 Matrix multiplication 0",
            "start 1 Exporting consensus mixing matrix 0" }));
    // Starts stand at even and stops at odd positions; two starts in a row would mean that a step
    // opened row 1 while the previous one still held it.
    for (int i = 0; i < row1.size(); ++i)
        QCOMPARE(row1.at(i), i % 2 ? QStringLiteral("stop 1") : QStringLiteral("start 1"));
    // Row 0 encloses the steps on row 1 and so has to be the last to close.
    QCOMPARE(record.progress.last(), QStringLiteral("stop 0"));
}

void TestIndependentComponentAnalysisRuns::stopEndsTheRuns_data()
{
    QTest::addColumn<int>("runs");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("stopAt");
    QTest::addColumn<QStringList>("tables");
    QTest::newRow("single run") << 1 << sequential << 0 << QStringList {};
    // Stop arrives during call 2, the third run. Runs 1 and 2 are complete and keep their tables;
    // run 3 publishes none.
    QTest::newRow("sequential run 3") << 4 << sequential << 2 << runTitles(1) + runTitles(2);
    QTest::newRow("simultaneous") << 8 << simultaneous << 0 << QStringList {};
}

void TestIndependentComponentAnalysisRuns::stopEndsTheRuns()
{
    QFETCH(int, runs);
    QFETCH(QString, mode);
    QFETCH(int, stopAt);
    QFETCH(QStringList, tables);
    Record record;
    run(record, parametersFor(runs, mode), [&record, stopAt](Worker *w) {
        stub(w, record, [stopAt](int n, const Worker::EstimationCall &call) {
            // Stop is requested from inside the estimation, which still returns success. The
            // worker has to notice the request afterwards and must not treat the run as finished.
            if (n == stopAt)
                call.thread->requestInterruption();
            return true;
        });
    });
    QVERIFY(record.finished);
    const QStringList names = record.names().mid(6);
    // A stopped command must not build a consensus from the runs that happened to complete.
    for (const QString &title : consensusTitles)
        QVERIFY(!names.contains(title));
    if (mode == sequential) {
        QCOMPARE(names, tables);
        // The call that requested the stop is the last one: calls 0 to stopAt make stopAt + 1.
        QCOMPARE(record.calls.size(), stopAt + 1);
    } else {
        // Every block stops at its next test: none starts a second attempt or run.
        QVERIFY(record.calls.size() <= 8);
    }
}

void TestIndependentComponentAnalysisRuns::solverFailureIsNotRetried()
{
    Record record;
    int starts = 0;
    // No stub here: the real estimator runs and only its random start is replaced. The plain int
    // counter suffices because the runs are sequential.
    run(record, parametersFor(2, sequential), [&starts](Worker *w) {
        w->d_randomSources.initialMatrix = [&starts](int c) {
            ++starts;
            Rows M(c, QVector<double>(c, 0.1));
            // One NaN in the start matrix spreads through the arithmetic and makes the solver
            // fail.
            M[0][0] = std::numeric_limits<double>::quiet_NaN();
            return M;
        };
    });
    QVERIFY(record.finished);
    // The start matrix is asked for once per attempt, so 1 rules out both a retry and a second
    // run.
    QCOMPARE(starts, 1);
    QCOMPARE(record.names().mid(6), QStringList {});
}

void TestIndependentComponentAnalysisRuns::noClusterStillEndsWithEmptyTables()
{
    Parameters p = parametersFor(2, sequential);
    // The stubbed clusters reach an index of 1, so none passes 1.5.
    p.d_credibilityIndexThreshold = 1.5;
    Record record;
    run(record, p, [&record](Worker *w) { stub(w, record); });
    QVERIFY(record.finished);
    // Two runs here: 6 + 2·3 = 12 tables come before the consensus.
    QCOMPARE(record.names().mid(12), consensusTitles);
    QCOMPARE(record.values("Credibility summary"), Rows {});
    // Not an empty table but five empty rows: the rows stand for the items, and only the component
    // columns are gone. The mixing matrix below likewise keeps its two variable rows.
    QCOMPARE(record.values("Consensus independent components"), Rows(5));
    QCOMPARE(record.values("Final set of sources"), Rows {});
    QCOMPARE(record.values("Consensus mixing matrix"), Rows(2));
}

void TestIndependentComponentAnalysisRuns::failedEigenStepEndsWithoutMixingMatrix()
{
    Record record;
    run(record, parametersFor(2, simultaneous), [&record](Worker *w) {
        stub(w, record);
        // Replaces the inversion by one that leaves the matrix alone and reports code 3, which
        // must appear in the logged error.
        w->d_scalarProductInverse = [](Rows &, int *info) { *info = 3; };
    });
    QVERIFY(record.finished);
    QCOMPARE(record.lines.last(), QStringLiteral("2|DSTEGR: Algorithm failed with INFO 3"));
    // The final sources don't depend on the inverse and were published before it, so they remain;
    // just the mixing matrix is left out.
    QVERIFY(record.names().contains("Final set of sources"));
    QVERIFY(!record.names().contains("Consensus mixing matrix"));
}

void TestIndependentComponentAnalysisRuns::realEstimatorAgreesAcrossModes()
{
    // Uniform and Laplace sources, mixed by [[1, 0.5], [0.3, 1]]; every estimation starts from
    // one fixed matrix, so both modes must give the same components run for run.
    const Rows s = FastICAFixture::sources(
        { FastICAFixture::Kind::uniform, FastICAFixture::Kind::laplace }, 200, 5);
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    QStringList labels;
    QList<int> indexes;
    for (int i = 0; i < 200; ++i) {
        labels.append(QStringLiteral("i%1").arg(i));
        indexes.append(i);
    }
    dataset->header(BaseMatrix::column).append(labels);
    QVector<double> u(200), v(200);
    for (int i = 0; i < 200; ++i) {
        // The offset 10 gives the first variable a mean far from zero, so the data aren't centred
        // already.
        u[i] = s[0][i] + 0.5 * s[1][i] + 10.0;
        v[i] = 0.3 * s[0][i] + s[1][i];
    }
    dataset->appendVector<double>("x", u, BaseMatrix::row);
    dataset->appendVector<double>("y", v, BaseMatrix::row);

    // Collects the component tables of both modes in one list: entries 0 to 2 are the sequential
    // runs, 3 to 5 the simultaneous ones.
    QList<Rows> components;
    for (const QString &mode : { sequential, simultaneous }) {
        Parameters p = parametersFor(3, mode);
        p.d_dataset = dataset;
        p.d_selectedItemIdentifiersAndIndexes = { labels, indexes };
        // The cumulative percentage of the last component may round above 100: keep both.
        p.d_thresholdCumulativeExplainedVariance = 101.0L;
        Record record;
        run(record, p, [](Worker *w) {
            // For two components this is [[1, −0.1], [0.1, 1]]. The lambda keeps no state, so it
            // may be called from several blocks at once and gives each the same start.
            w->d_randomSources.initialMatrix = [](int c) {
                Rows M(c, QVector<double>(c));
                for (int i = 0; i < c; ++i)
                    for (int j = 0; j < c; ++j)
                        M[i][j] = i == j ? 1.0 : 0.1 * (i - j);
                return M;
            };
            // Leaves the order of the samples as it is, which removes the other source of
            // randomness.
            w->d_randomSources.subsetOrder = [](QList<int> &) {};
        });
        QVERIFY(record.finished);
        QVERIFY(record.names().contains("Consensus mixing matrix"));
        for (int r = 1; r <= 3; ++r)
            components.append(record.values(runTitles(r).at(2)));
    }
    // Compares run r with entry r + 3, the same run in the other mode. Sizes are checked first, so
    // a missing table fails before it is indexed, and the tolerance leaves room for rounding.
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(components.at(r).size(), 200);
        QCOMPARE(components.at(r).at(0).size(), 2);
        for (int i = 0; i < 200; ++i) {
            QCOMPARE(components.at(r + 3).at(i).size(), components.at(r).at(i).size());
            for (int j = 0; j < components.at(r).at(i).size(); ++j)
                QVERIFY(std::abs(components.at(r).at(i).at(j) - components.at(r + 3).at(i).at(j))
                    < 1e-8);
        }
    }
}

void TestIndependentComponentAnalysisRuns::blocksCarryTheirRuns_data()
{
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("pool");
    QTest::addColumn<QList<int>>("blockSizes");
    // N div P runs per block, the first N mod P blocks one more.
    QTest::newRow("25 runs, pool 8") << 25 << 8 << QList<int> { 4, 3, 3, 3, 3, 3, 3, 3 };
    // No more blocks are made than there are runs, so five of the eight threads get none.
    QTest::newRow("3 runs, pool 8") << 3 << 8 << QList<int> { 1, 1, 1 };
    // 5 div 3 is 1 with remainder 2, so the first two blocks take one run more.
    QTest::newRow("5 runs, pool 3") << 5 << 3 << QList<int> { 2, 2, 1 };
    // One thread: a single block, which the waiting worker thread runs itself.
    QTest::newRow("8 runs, pool 1") << 8 << 1 << QList<int> { 8 };
}

void TestIndependentComponentAnalysisRuns::blocksCarryTheirRuns()
{
    QFETCH(int, runs);
    QFETCH(int, pool);
    QFETCH(QList<int>, blockSizes);
    // Replaces the count from init() before the command starts, since the number of blocks depends
    // on it; cleanup() resets it.
    QThreadPool::globalInstance()->setMaxThreadCount(pool);
    Record record;
    // S[0][0] = n + 1 tells which call made the tables of a run.
    run(record, parametersFor(runs, simultaneous), [&record](Worker *w) {
        stub(w, record, {}, [](int n, int, const Worker::EstimationCall &) {
            return Rows { { n + 1.0, 0.0 }, { 0.0, 1.0 } };
        });
    });
    QVERIFY(record.finished);
    QCOMPARE(record.calls.size(), runs);
    // Runs are numbered through all blocks: with sizes 2, 2, 1 the first block has runs 1 and 2,
    // the second 3 and 4, the third 5.
    int r = 1;
    for (int b = 0; b < blockSizes.size(); ++b) {
        // Rows 0 and 1 belong to the command as a whole, so block b reports on row b + 2.
        const int row = b + 2;
        for (int k = 0; k < blockSizes.at(b); ++k, ++r) {
            // Reads the call's mark back from the run's separating matrix. A missing table gives
            // NaN, which fails the range check below before it can serve as an index.
            const double id = record.values(runTitles(r).at(1)).value(0).value(0);
            QVERIFY2(id >= 1 && id <= runs, qPrintable(runTitles(r).at(1)));
            // Call n is stored at index n and marked n + 1, hence the −1. The row on which that
            // call was made must be the row of the block this run belongs to.
            QCOMPARE(record.calls.at(int(id) - 1).progressIndex, row);
        }
        // Every run of a block opens the block's row again, so the number of starts equals the
        // size of the block.
        QCOMPARE(record.progress.count(
                     QStringLiteral("start %1 Calculating independent components 0").arg(row)),
            blockSizes.at(b));
    }
    // The row after the last block must stay unused; with eight blocks on rows 2 to 9 that is row
    // 10.
    QCOMPARE(record.progress.filter(
                 QStringLiteral("start %1 ").arg(blockSizes.size() + 2)).size(), 0);
    // The counts must rise by one in the order recorded, even though the runs finish in different
    // threads.
    QCOMPARE(finishedRunCounts(record.progress), oneTo(runs));
    QCOMPARE(record.names().mid(6 + 3 * runs), consensusTitles);
}

void TestIndependentComponentAnalysisRuns::laterBlocksFinishingFirstKeepRunOrder()
{
    // Six runs in blocks of two on rows 2, 3 and 4; a block starts its first estimation only
    // after the next block has finished both its runs, so block 3 ends first and block 1 last.
    QThreadPool::globalInstance()->setMaxThreadCount(3);
    Record record;
    // Called from the estimator in pool threads while others append, so it has to lock. The stub
    // has released the mutex by then.
    const auto finishedOnRow = [&record](int row) {
        const std::lock_guard<std::mutex> locker(record.mutex);
        return record.progress.count(QStringLiteral("stop %1").arg(row));
    };
    run(record, parametersFor(6, simultaneous), [&](Worker *w) {
        stub(
            w, record,
            [finishedOnRow](int, const Worker::EstimationCall &call) {
                const QDeadlineTimer deadline(HangGuard::ms);
                // Row 4 never waits; rows 2 and 3 wait for two stops on the next row, one per run.
                // For the second run of a block the condition is already met. The deadline turns a
                // wait that can't end into a failed comparison instead of a hang.
                while (call.progressIndex < 4 && finishedOnRow(call.progressIndex + 1) < 2
                    && !deadline.hasExpired())
                    QThread::msleep(1);
                return true;
            },
            // Run 1, the first of row 2, gives −x; every other run x.
            [](int, int onRow, const Worker::EstimationCall &call) {
                const double sign = call.progressIndex == 2 && onRow == 0 ? -1.0 : 1.0;
                return Rows { { sign, 0.0 }, { 0.0, 1.0 } };
            });
    });
    QVERIFY(record.finished);
    // Keeps only the stops of block rows, from 2 on, and leaves out those of rows 0 and 1.
    QStringList blockStops;
    for (const QString &line : qAsConst(record.progress))
        if (line.startsWith(QLatin1String("stop ")) && line.mid(5).toInt() >= 2)
            blockStops.append(line);
    QCOMPARE(blockStops,
        (QStringList { "stop 4", "stop 4", "stop 3", "stop 3", "stop 2", "stop 2" }));
    QCOMPARE(finishedRunCounts(record.progress), oneTo(6));
    // Stacked in run order, run 1's −x is the first row: it seeds the cluster of all six x
    // copies and orients the consensus. Stacked in finishing order, run 5's x would.
    QCOMPARE(record.values("Consensus independent components"), transposed(Rows { negated(x), y }));
    QCOMPARE(record.values("Credibility summary"), (Rows { { 6, 1 }, { 6, 1 } }));
}

void TestIndependentComponentAnalysisRuns::finishesWhileEveryPoolThreadIsHeld()
{
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    PoolHold hold(threads);
    // The command may start only once all threads are taken; a free one could pick up blocks and
    // the test would prove nothing.
    QCOMPARE(hold.holding(10000), threads);
    Record record;
    // With no pool thread to be had, the eight blocks can only be carried out by the worker thread
    // that waits for them.
    run(record, parametersFor(8, simultaneous), [&record](Worker *w) { stub(w, record); });
    QVERIFY(record.finished);
    QCOMPARE(record.calls.size(), 8);
    // 8·3 = 24 tables of the runs follow the 6 of the whitening, which puts the consensus at
    // position 30.
    QStringList perRun = record.names().mid(6, 24);
    std::sort(perRun.begin(), perRun.end());
    QStringList expected;
    for (int r = 1; r <= 8; ++r)
        expected += runTitles(r);
    std::sort(expected.begin(), expected.end());
    QCOMPARE(perRun, expected);
    QCOMPARE(record.names().mid(30), consensusTitles);
}

void TestIndependentComponentAnalysisRuns::failedExport_data()
{
    QTest::addColumn<QString>("mode");
    // Sequential: the failed table ends the command. Simultaneous: the block task goes on and
    // the command completes.
    QTest::newRow("sequential") << sequential;
    QTest::newRow("simultaneous") << simultaneous;
}

void TestIndependentComponentAnalysisRuns::failedExport()
{
    QFETCH(QString, mode);
    // The first table of the second run: complete tables come before it and further ones after it,
    // so both ways of going on can be told apart.
    const QString blocked = runTitles(2).at(0);
    // The tables' names from the same command without a directory.
    Record plain;
    run(plain, parametersFor(3, mode), [&plain](Worker *w) { stub(w, plain); });
    QVERIFY(plain.finished);
    QStringList expected;
    for (const QString &name : plain.names()) {
        if (name == blocked) {
            // Titles stand in writing order here, so ending the loop keeps what was written before
            // the failure: 6 + 3 = 9 files. In the other mode only the blocked title is skipped,
            // which leaves 21 − 1 = 20.
            if (mode == sequential)
                break;
            continue;
        }
        expected.append(name + QStringLiteral(".txt"));
    }
    std::sort(expected.begin(), expected.end());

    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    // A directory under the table's file name makes opening that file for writing fail, on any
    // platform and without changing permissions.
    QVERIFY(QDir(directory.path()).mkdir(blocked + QStringLiteral(".txt")));
    Parameters p = parametersFor(3, mode);
    p.d_exportDirectory = directory.path();
    Record record;
    run(record, p, [&record](Worker *w) { stub(w, record); });
    QVERIFY(record.finished);
    // One failed table must give exactly one error, also when other blocks go on writing.
    const QStringList errors = record.lines.filter(QRegularExpression(QStringLiteral("^2\\|")));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.at(0).startsWith(QStringLiteral("2|could not "))
            && errors.at(0).contains(blocked + QStringLiteral(".txt")),
        qPrintable(errors.at(0)));
    // Lists plain files only, so the directory that blocks the table isn't counted.
    QStringList files = QDir(directory.path()).entryList(QDir::Files);
    std::sort(files.begin(), files.end());
    QCOMPARE(files, expected);
}

void TestIndependentComponentAnalysisRuns::consensusByHand_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("sequential") << sequential;
    QTest::newRow("simultaneous") << simultaneous;
}

void TestIndependentComponentAnalysisRuns::consensusByHand()
{
    QFETCH(QString, mode);
    // Variables a and b over four items; run 1 gives (a, b), run 2 (−a, b).
    const QVector<double> a { 1, -1, 1, -1 };
    // Both vectors have mean 0 and their product sums to 1 − 1 − 1 + 1 = 0, so they are
    // uncorrelated and form separate clusters.
    const QVector<double> b { 1, 1, -1, -1 };
    const QStringList four { "i1", "i2", "i3", "i4" };
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(four);
    dataset->appendVector<double>("a", a, BaseMatrix::row);
    dataset->appendVector<double>("b", b, BaseMatrix::row);
    Parameters p = parametersFor(2, mode);
    p.d_dataset = dataset;
    p.d_selectedItemIdentifiersAndIndexes = { four, { 0, 1, 2, 3 } };
    p.d_selectedVariableIdentifiersAndIndexes = { { "a", "b" }, { 0, 1 } };
    // Equal eigenvalues: the last cumulative percentage may round above 100.
    p.d_thresholdCumulativeExplainedVariance = 101.0L;
    // Lies between the distance correlation 0 of the two components and the 1 each has with
    // itself, so neither counts as dependent on the other.
    p.d_distanceCorrelationThreshold = 0.5;
    Record record;
    run(record, p, [&record](Worker *w) {
        stub(w, record, {}, [](int n, int, const Worker::EstimationCall &call) {
            // Sequential calls are made in run order, so n is the run. Simultaneously the two runs
            // are blocks of their own on rows 2 and 3, and only the row tells them apart.
            const int runIndex = call.multiThreaded ? n : call.progressIndex - 2;
            return Rows { { runIndex == 0 ? 1.0 : -1.0, 0.0 }, { 0.0, 1.0 } };
        });
    });
    QVERIFY(record.finished);
    QCOMPARE(record.values("Credibility summary"), (Rows { { 2, 1 }, { 2, 1 } }));
    // Run 2 delivered −a, yet the consensus shows a: the copies are turned to the sign of the
    // first run before they are combined.
    QCOMPARE(record.values("Consensus independent components"), transposed(Rows { a, b }));
    // dCor(a, b) = 0: the V-statistic dCov²(a, b) is exactly 0 (by hand, in fractions).
    const Rows D = record.values("Distance correlations between consensus independent component");
    QCOMPARE(D.size(), 2);
    // A cell that isn't there reads as 9, far from 0 and 1, so a table that is too narrow fails
    // without an access out of range.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            QVERIFY(std::abs(D.at(i).value(j, 9.0) - (i == j ? 1.0 : 0.0)) < 1e-12);
    // Compared as text because the table mixes names and numbers in one row.
    QList<QStringList> filter;
    for (const QVector<QVariant> &row :
        record.cells("Filtering results based on independency and CI")) {
        QStringList texts;
        for (const QVariant &v : row)
            texts.append(v.toString());
        filter.append(texts);
    }
    QCOMPARE(filter,
        (QList<QStringList> {
            { "Consensus IC 1", "Consensus IC 1", "1", "[Consensus IC 1; 1; 1]" },
            { "Consensus IC 2", "Consensus IC 2", "1", "[Consensus IC 2; 1; 1]" } }));
    QCOMPARE(record.cells("Final set of sources"),
        (QVector<QVector<QVariant>> { { "Consensus IC 1" }, { "Consensus IC 2" } }));
    // X = S = [a; b]: X·Sᵀ = S·Sᵀ = 4·I, so the mixing matrix is the identity.
    const Rows A = record.values("Consensus mixing matrix");
    QCOMPARE(A.size(), 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            QVERIFY(std::abs(A.at(i).value(j, 9.0) - (i == j ? 1.0 : 0.0)) < 1e-12);
}

void TestIndependentComponentAnalysisRuns::stoppedRunNamesItsTables_data()
{
    QTest::addColumn<int>("earlierRuns");
    QTest::addColumn<int>("runs");
    // The estimation call (from 0) during which Stop is pressed; -1 for none.
    QTest::addColumn<int>("stopAt");
    // Titles this command completes before it stops, in writing order.
    QTest::addColumn<QStringList>("written");
    // Titles this command doesn't write but whose files the earlier command left in the directory.
    QTest::addColumn<QStringList>("older");
    QTest::addColumn<QString>("mode");
    const QStringList consensus = consensusTitles;
    QTest::newRow("empty directory")
        << 0 << 2 << 1 << whiteningTitles + runTitles(1) << QStringList {} << sequential;
    QTest::newRow("an earlier run of the same tables")
        << 2 << 2 << 1 << whiteningTitles + runTitles(1) << runTitles(2) + consensus
        << sequential;
    QTest::newRow("an earlier run of fewer runs")
        << 2 << 3 << 2 << whiteningTitles + runTitles(1) + runTitles(2) << consensus
        << sequential;
    QTest::newRow("stopped during the first run")
        << 2 << 2 << 0 << whiteningTitles << runTitles(1) + runTitles(2) + consensus
        << sequential;
    QTest::newRow("not stopped") << 2 << 2 << -1 << planOf(2) << QStringList {} << sequential;
    // The runs' tables are written from pool threads: each counts as written all the same.
    QTest::newRow("not stopped, runs made simultaneously")
        << 2 << 3 << -1 << planOf(3) << QStringList {} << simultaneous;
}

void TestIndependentComponentAnalysisRuns::stoppedRunNamesItsTables()
{
    QFETCH(int, earlierRuns);
    QFETCH(int, runs);
    QFETCH(int, stopAt);
    QFETCH(QStringList, written);
    QFETCH(QStringList, older);
    QFETCH(QString, mode);
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    // Fills the directory with a complete earlier set, so that the second command has files to
    // overwrite and, when stopped, files it leaves untouched.
    if (earlierRuns > 0) {
        Parameters earlier = parametersFor(earlierRuns, sequential);
        earlier.d_exportDirectory = directory.path();
        Record record;
        run(record, earlier, [&record](Worker *w) { stub(w, record); });
        QVERIFY(record.finished);
        QCOMPARE(filesIn(directory.path()), fileNames(planOf(earlierRuns)));
    }

    Parameters p = parametersFor(runs, mode);
    p.d_exportDirectory = directory.path();
    Record record;
    run(record, p, [&record, stopAt](Worker *w) {
        stub(w, record, [stopAt](int n, const Worker::EstimationCall &call) {
            // Calls count from 0, so −1 matches none and the command runs to its end.
            if (n == stopAt)
                call.thread->requestInterruption();
            return true;
        });
    });
    QVERIFY(record.finished);
    const QStringList warnings = record.lines.filter(QRegularExpression(QStringLiteral("^1\\|")));
    // A complete command gives no warning, whether or not there were older files: it has replaced
    // them all.
    if (stopAt < 0) {
        QCOMPARE(warnings, QStringList {});
        QCOMPARE(filesIn(directory.path()), fileNames(written));
        return;
    }
    // Removing the written titles from the plan keeps the plan's order, which is the order the
    // message uses. With two runs stopped in the second, 18 − 9 = 9 remain.
    QStringList notWritten = planOf(runs);
    for (const QString &title : written)
        notWritten.removeOne(title);
    QString line = QStringLiteral("1|tables of this run written to \"") + directory.path()
        + QStringLiteral("\": ") + quotedList(written) + QStringLiteral("; not written: ")
        + quotedList(notWritten);
    // The message has three endings. If every unwritten table has an older file, it refers to
    // "these"; if only some do, it names them, as when the earlier command had two runs and run 3
    // never had files; if none do, nothing is added.
    if (older == notWritten)
        line += QStringLiteral("; the files of these in the directory are older, from before "
                               "this run");
    else if (!older.isEmpty())
        line += QStringLiteral("; the files of ") + quotedList(older)
            + QStringLiteral(" in the directory are older, from before this run");
    QCOMPARE(warnings, QStringList { line });
    // This run's tables beside the earlier run's files.
    QStringList expectedFiles = written;
    // Both commands use the same file names for the same tables, so an overwritten file appears in
    // both lists and is counted once.
    if (earlierRuns > 0)
        expectedFiles += planOf(earlierRuns);
    expectedFiles.removeDuplicates();
    QCOMPARE(filesIn(directory.path()), fileNames(expectedFiles));
}

void TestIndependentComponentAnalysisRuns::runTablesNeedTheirRoomBeforeTheFirst_data()
{
    QTest::addColumn<int>("runs");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<bool>("fits");
    // By hand, with "\t", "\n" and labels counted as the table writer does (one tab before each
    // column label, a line feed per line, a double's text 24 bytes at most), n = 2 variables
    // ("x", "y"), m = 5 items ("i1" … "i5"), k = 2 components ("Component 1", 11 bytes):
    // "Covariance matrix" 13 + 4·24 = 109; "Eigenvalue summary" 91 + 6·24 = 235;
    // "Eigenvectors", "whitening matrix", "Dewhitening matrix" 33 + 4·24 = 129 each;
    // "Whitened matrix" 50 + 10·24 = 290; a run's mixing and separating matrix 129 each and its
    // independent components 290: 1021 + 548 = 1569 for one run.
    QTest::newRow("one run, a byte short") << 1 << qint64(1568) << false;
    QTest::newRow("one run, exactly room") << 1 << qint64(1569) << true;
    // Two runs, a credibility threshold of 0.5: at most 2·2 / 1 = 4 consensus components
    // ("Consensus IC 1", 14 bytes). "Credibility summary" 130 + 8·24 = 322; "Consensus
    // independent components" 96 + 20·24 = 576; "Distance correlations …" 137 + 16·24 = 521;
    // "Filtering results …" 143 + 56 + 4·(14 + 24 + 56 + 4·54 + 6) = 1463; "Final set of
    // sources" 74 + 56 = 130; "Consensus mixing matrix" 73 + 8·24 = 265: 3277, and
    // 1021 + 2·548 + 3277 = 5394.
    QTest::newRow("two runs, a byte short") << 2 << qint64(5393) << false;
    QTest::newRow("two runs, exactly room") << 2 << qint64(5394) << true;
}

void TestIndependentComponentAnalysisRuns::runTablesNeedTheirRoomBeforeTheFirst()
{
    QFETCH(int, runs);
    QFETCH(qint64, free);
    QFETCH(bool, fits);
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    // Makes the free space appear as the given number of bytes. It must exist before the command
    // starts and stay in scope until it has ended.
    const TableFreeSpace::StandIn standIn(free);
    Parameters p = parametersFor(runs, sequential);
    p.d_exportDirectory = directory.path();
    Record record;
    run(record, p, [&record](Worker *w) { stub(w, record); });
    QVERIFY(record.finished);
    // Takes warnings and errors together, so that their order is checked as well: the refusal
    // first, then the list of what is missing.
    const QStringList problems
        = record.lines.filter(QRegularExpression(QStringLiteral("^[12]\\|")));
    if (fits) {
        QCOMPARE(problems, QStringList {});
        QCOMPARE(filesIn(directory.path()), fileNames(planOf(runs)));
        return;
    }
    // The failing rows are exactly one byte short, so the need is free + 1: 1569 for one run and
    // 5394 for two.
    const QString size = ExportToFileFunctions::dataSizeText(free + 1);
    QCOMPARE(problems,
        (QStringList { QStringLiteral("2|could not write the tables of this run into \"")
                + directory.path() + QStringLiteral("\" : they need up to ") + size
                + QStringLiteral(", its file system has ")
                + ExportToFileFunctions::dataSizeText(free) + QStringLiteral(" free"),
            QStringLiteral("1|no table of this run was written to \"") + directory.path()
                + QStringLiteral("\"; not written: ") + quotedList(planOf(runs)) }));
    // Refused before anything is computed or written.
    QCOMPARE(record.calls.size(), 0);
    QCOMPARE(filesIn(directory.path()), QStringList {});
}

void TestIndependentComponentAnalysisRuns::planKeepsTheComponentsTheRankLets_data()
{
    QTest::addColumn<int>("whiteningMode");
    QTest::addColumn<qint64>("dewhitening");
    // By hand, for n = 3 variables ("x", "y", "z"), m = 3 items and k = 3: the covariance of
    // three centred items has rank 2, so 2 components ("Component 1", 11 bytes) are kept:
    // 1 + 2·4 + 22 + 3 + 3 = 37 and 6·24, 181 bytes. The distance covariance keeps all 3:
    // 1 + 3·4 + 33 + 3 + 3 = 52 and 9·24, 268 bytes.
    QTest::newRow("covariance, rank m - 1") << 0 << qint64(181);
    QTest::newRow("distance covariance, rank n") << 1 << qint64(268);
}

void TestIndependentComponentAnalysisRuns::planKeepsTheComponentsTheRankLets()
{
    QFETCH(int, whiteningMode);
    QFETCH(qint64, dewhitening);
    // The plan is computed from the parameters alone, and no worker is created in this test.
    Parameters p = parametersFor(1, sequential);
    p.d_whiteningMode = whiteningMode;
    p.d_selectedItemIdentifiersAndIndexes = { { "i1", "i2", "i3" }, { 0, 1, 2 } };
    p.d_selectedVariableIdentifiersAndIndexes = { { "x", "y", "z" }, { 0, 1, 2 } };
    // Raised from the fixture's 2, which would otherwise cap both rows at two components and hide
    // the limit set by the rank.
    p.d_thresholdMaximumNumberOfComponents = 3;
    QMap<QString, qint64> bounds;
    for (const Worker::PlannedTable &table : Worker::plannedTables(p))
        bounds.insert(table.title, table.bytesBound);
    // A title that isn't in the plan gives 0, which matches neither expected size.
    QCOMPARE(bounds.value(QStringLiteral("Dewhitening matrix")), dewhitening);
    // A run's mixing matrix has the same shape.
    QCOMPARE(bounds.value(QStringLiteral("ICA - Mixing matrix")), dewhitening);
}

void TestIndependentComponentAnalysisRuns::stopBeforeDistanceCorrelationsSkipsThem()
{
    // Atomic because the correlation function may be called from pool threads; it has to stay at 0
    // here.
    std::atomic<int> calls { 0 };
    Record record;
    run(record, parametersFor(3, sequential), [&record, &calls](Worker *w) {
        stub(w, record);
        w->d_componentDistanceCorrelation
            = [&calls](const QVector<double> &, const QVector<double> &) {
                  ++calls;
                  return 0.0;
              };
        // Stop pressed as the consensus components are handed over, in the worker thread.
        QObject::connect(
            w, &BaseWorkerClass::resultItemAvailable, w,
            [](BaseResultItem *item) {
                // The slot runs directly in the emitting worker thread, so currentThread() is the
                // thread whose interruption the worker tests. The record's own slot was connected
                // earlier, so this table is still recorded.
                if (item->name() == QLatin1String("Consensus independent components"))
                    QThread::currentThread()->requestInterruption();
            },
            Qt::DirectConnection);
    });
    QVERIFY(record.finished);
    QCOMPARE(calls.load(), 0);
    QVERIFY(!record.progress.contains(
        QStringLiteral("start 1 Calculating distance correlation matrix 1")));
    // Only the credibility summary and the consensus components were published before the stop
    // took effect.
    QCOMPARE(record.names().mid(15), consensusTitles.mid(0, 2));
}

void TestIndependentComponentAnalysisRuns::stopDuringDistanceCorrelationsEndsThem()
{
    // One pool thread: the pairs are taken one after another, so none is begun after Stop.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    std::atomic<int> calls { 0 };
    Record record;
    run(record, parametersFor(3, sequential), [&record, &calls](Worker *w) {
        stub(w, record);
        w->d_componentDistanceCorrelation
            = [&calls, w](const QVector<double> &x, const QVector<double> &y) {
                  // Only the first call requests the stop. It names the worker's thread
                  // explicitly, because the function itself may run in a pool thread.
                  if (calls++ == 0)
                      w->thread()->requestInterruption();
                  // The pair already begun is finished with the real function; the stop acts on
                  // the pairs after it.
                  return ComponentAnalysisFunctions::componentDistanceCorrelation(x, y);
              };
    });
    QVERIFY(record.finished);
    // Two consensus components have three pairs; the first call pressed Stop.
    QCOMPARE(calls.load(), 1);
    // The matrix is incomplete, so its table isn't published and the steps that depend on it are
    // left out.
    QCOMPARE(record.names().mid(15), consensusTitles.mid(0, 2));
}

// Supplies main() with an application object for the tests. The include below is needed because
// the class with Q_OBJECT is defined in a source file, and it must come after the class.
QTEST_MAIN(TestIndependentComponentAnalysisRuns)
#include "tst_independentcomponentanalysisruns.moc"
