#include "dataset.h"
#include "independentcomponentanalysisworkerclass.h"
#include "result.h"
#include "tableresultitem.h"

#include "fasticafixture.h"
#include "finisheswithin.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <cmath>
#include <limits>

using Rows = QVector<QVector<double>>;
using Parameters = IndependentComponentAnalysisWorkerClass::Parameters;
using Worker = IndependentComponentAnalysisWorkerClass;

namespace {

const QStringList items { "i1", "i2", "i3", "i4", "i5" };
const QVector<double> x { 3, 5, 5, 5, 7 };
const QVector<double> y { 9, 8, 11, 11, 11 };
const QString simultaneous = QStringLiteral("Perform runs simultaneously, each within a single thread");
const QString sequential = QStringLiteral("Perform runs sequentially with multiple threads");

// Two variables whose covariance matrix is [[2, 1], [1, 2]]: two components are kept.
QSharedPointer<BaseDataset> makeFixture()
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(items);
    dataset->appendVector<double>("x", x, BaseMatrix::row);
    dataset->appendVector<double>("y", y, BaseMatrix::row);
    return dataset;
}

Parameters parametersFor(int runs, const QString &mode)
{
    Parameters p;
    p.d_dataset = makeFixture();
    p.d_clusteringCorrelationThreshold = 0.9;
    p.d_contrastFunction = "Hyperbolic tangent";
    p.d_credibilityIndexThreshold = 0.5;
    p.d_epsilon = 0.00001;
    p.d_finetuneMode = false;
    p.d_maximumIterations = 1000;
    p.d_multiThreadMode = mode;
    p.d_mu = 0.75;
    p.d_numberOfRunsToPerform = runs;
    p.d_proportionOfSamplesToUseInAnIteration = 1.0;
    p.d_searchTimeConstant = -1;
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
    QMutex mutex;
    QStringList lines;
    QStringList progress;
    QList<QSharedPointer<BaseResultItem>> items;
    QList<Worker::EstimationCall> calls;
    QThread *gui = nullptr;
    bool itemsInGuiThread = true;
    bool finished = false;

    QStringList names()
    {
        QStringList names;
        for (const auto &item : items)
            names.append(item->name());
        return names;
    }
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
        return { { std::numeric_limits<double>::quiet_NaN() } };
    }
};

// Run r of a stub series: S = [[±1, 0], [0, 1]], the sign alternating, so the components are
// ±x and y; A is its inverse.
Rows stubSeparating(int call) { return { { call % 2 ? -1.0 : 1.0, 0.0 }, { 0.0, 1.0 } }; }

void run(Record &record, Parameters p, const std::function<void(Worker *)> &prepare)
{
    auto *worker = new Worker(nullptr, &p);
    record.gui = QThread::currentThread();
    const auto direct = Qt::DirectConnection;
    QObject::connect(worker, &BaseWorkerClass::appendLogItem, worker,
        [&record](LogListModel::Type type, const QString &text) {
            QMutexLocker locker(&record.mutex);
            record.lines.append(QString::number(int(type)) + QLatin1Char('|') + text);
        }, direct);
    QObject::connect(worker, &BaseWorkerClass::startProgress, worker,
        [&record](int index, const QString &label, double, double maximum) {
            QMutexLocker locker(&record.mutex);
            record.progress.append(QStringLiteral("start %1 %2 %3").arg(index).arg(label).arg(maximum));
        }, direct);
    QObject::connect(worker, &BaseWorkerClass::updateProgress, worker,
        [&record](int index, double value) {
            QMutexLocker locker(&record.mutex);
            record.progress.append(QStringLiteral("update %1 %2").arg(index).arg(value));
        }, direct);
    QObject::connect(worker, &BaseWorkerClass::resultItemAvailable, worker,
        [&record](BaseResultItem *item) {
            QMutexLocker locker(&record.mutex);
            if (item->thread() != record.gui)
                record.itemsInGuiThread = false;
            record.items.append(QSharedPointer<BaseResultItem>(item));
        }, direct);
    QObject::connect(worker, &BaseWorkerClass::resultAvailable, worker,
        [](Result *result) { delete result; }, direct);
    if (prepare)
        prepare(worker);
    QThread thread;
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, worker, &BaseWorkerClass::doWork);
    thread.start();
    record.finished = workerThreadFinishesSpinning(thread);
    delete worker;
}

// A stub estimator; behaviour(call number from 0) may stop the thread or return false.
void stub(Worker *worker, Record &record,
    std::function<bool(int, const Worker::EstimationCall &)> behaviour = {})
{
    worker->d_estimator = [&record, behaviour](const Worker::EstimationCall &call,
                              const Worker::WhitenedData &, Rows &A, Rows &S) {
        int n;
        {
            QMutexLocker locker(&record.mutex);
            n = record.calls.size();
            record.calls.append(call);
        }
        S = stubSeparating(n);
        A = stubSeparating(n);
        return behaviour ? behaviour(n, call) : true;
    };
}

Rows transposed(const Rows &a)
{
    Rows t(a.value(0).size(), QVector<double>(a.size()));
    for (int i = 0; i < a.size(); ++i)
        for (int j = 0; j < a.at(i).size(); ++j)
            t[j][i] = a.at(i).at(j);
    return t;
}

const QStringList consensusTitles { "Credibility summary", "Consensus independent components",
    "Distance correlations between consensus independent component",
    "Filtering results based on independency and CI", "Final set of sources",
    "Consensus mixing matrix" };

QStringList runTitles(int r)
{
    const QString t = QStringLiteral("ICA run %1 - ").arg(r);
    return { t + "Mixing matrix", t + "Seperating matrix", t + "Independent components" };
}

} // namespace

class TestIndependentComponentAnalysisRuns : public QObject
{
    Q_OBJECT

private slots:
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
    void stopEndsTheRuns_data();
    void stopEndsTheRuns();
    void solverFailureIsNotRetried();
    void noClusterStillEndsWithEmptyTables();
    void failedEigenStepEndsWithoutMixingMatrix();
    void realEstimatorAgreesAcrossModes();
};

void TestIndependentComponentAnalysisRuns::contrastCodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::newRow("power 3") << "Raise to power 3" << 10;
    QTest::newRow("tanh") << "Hyperbolic tangent" << 20;
    QTest::newRow("gaussian") << "Gaussian" << 30;
    QTest::newRow("skewness") << "Skewness" << 40;
    QTest::newRow("unknown") << "Tanh" << 30;
}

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
    run(record, parametersFor(1, simultaneous), [&record](Worker *w) {
        stub(w, record, [](int n, const Worker::EstimationCall &) { return n == 2; });
    });
    QVERIFY(record.finished);
    QCOMPARE(record.calls.size(), 3);
    QVERIFY(record.calls.at(2).multiThreaded);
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
    run(record, parametersFor(3, mode), [&record](Worker *w) { stub(w, record); });
    QVERIFY(record.finished);
    QVERIFY(record.itemsInGuiThread);
    QStringList names = record.names().mid(6);
    QStringList perRun = names.mid(0, 9);
    std::sort(perRun.begin(), perRun.end());
    QStringList expected = runTitles(1) + runTitles(2) + runTitles(3);
    std::sort(expected.begin(), expected.end());
    QCOMPARE(perRun, expected);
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
    QCOMPARE(record.values("Credibility summary"), (Rows { { 3, 1 }, { 3, 1 } }));
    const Rows A = record.values("Consensus mixing matrix");
    QCOMPARE(A.size(), 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            QVERIFY(std::abs(A.at(i).at(j) - (i == j ? 1.0 : 0.0)) < 1e-12);
}

void TestIndependentComponentAnalysisRuns::stopEndsTheRuns_data()
{
    QTest::addColumn<int>("runs");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("stopAt");
    QTest::addColumn<QStringList>("tables");
    QTest::newRow("single run") << 1 << sequential << 0 << QStringList {};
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
            if (n == stopAt)
                call.thread->requestInterruption();
            return true;
        });
    });
    QVERIFY(record.finished);
    const QStringList names = record.names().mid(6);
    for (const QString &title : consensusTitles)
        QVERIFY(!names.contains(title));
    if (mode == sequential) {
        QCOMPARE(names, tables);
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
    run(record, parametersFor(2, sequential), [&starts](Worker *w) {
        w->d_randomSources.initialMatrix = [&starts](int c) {
            ++starts;
            Rows M(c, QVector<double>(c, 0.1));
            M[0][0] = std::numeric_limits<double>::quiet_NaN();
            return M;
        };
    });
    QVERIFY(record.finished);
    QCOMPARE(starts, 1);
    QCOMPARE(record.names().mid(6), QStringList {});
}

void TestIndependentComponentAnalysisRuns::noClusterStillEndsWithEmptyTables()
{
    Parameters p = parametersFor(2, sequential);
    p.d_credibilityIndexThreshold = 1.5;
    Record record;
    run(record, p, [&record](Worker *w) { stub(w, record); });
    QVERIFY(record.finished);
    QCOMPARE(record.names().mid(12), consensusTitles);
    QCOMPARE(record.values("Credibility summary"), Rows {});
    QCOMPARE(record.values("Consensus independent components"), Rows(5));
    QCOMPARE(record.values("Final set of sources"), Rows {});
    QCOMPARE(record.values("Consensus mixing matrix"), Rows(2));
}

void TestIndependentComponentAnalysisRuns::failedEigenStepEndsWithoutMixingMatrix()
{
    Record record;
    run(record, parametersFor(2, simultaneous), [&record](Worker *w) {
        stub(w, record);
        w->d_mixingMatrix = [](const Rows &, const Rows &, std::atomic<double> &, int *info) {
            *info = 3;
            return Rows {};
        };
    });
    QVERIFY(record.finished);
    QCOMPARE(record.lines.last(), QStringLiteral("2|DSTEGR: Algorithm failed with INFO 3"));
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
        u[i] = s[0][i] + 0.5 * s[1][i] + 10.0;
        v[i] = 0.3 * s[0][i] + s[1][i];
    }
    dataset->appendVector<double>("x", u, BaseMatrix::row);
    dataset->appendVector<double>("y", v, BaseMatrix::row);

    QList<Rows> components;
    for (const QString &mode : { sequential, simultaneous }) {
        Parameters p = parametersFor(3, mode);
        p.d_dataset = dataset;
        p.d_selectedItemIdentifiersAndIndexes = { labels, indexes };
        // The cumulative percentage of the last component may round above 100: keep both.
        p.d_thresholdCumulativeExplainedVariance = 101.0L;
        Record record;
        run(record, p, [](Worker *w) {
            w->d_randomSources.initialMatrix = [](int c) {
                Rows M(c, QVector<double>(c));
                for (int i = 0; i < c; ++i)
                    for (int j = 0; j < c; ++j)
                        M[i][j] = i == j ? 1.0 : 0.1 * (i - j);
                return M;
            };
            w->d_randomSources.subsetOrder = [](QList<int> &) {};
        });
        QVERIFY(record.finished);
        QVERIFY(record.names().contains("Consensus mixing matrix"));
        for (int r = 1; r <= 3; ++r)
            components.append(record.values(runTitles(r).at(2)));
    }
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

QTEST_MAIN(TestIndependentComponentAnalysisRuns)
#include "tst_independentcomponentanalysisruns.moc"
