/*
 * Checks how a chart passes from a BaseChart builder in a worker thread to the GUI thread, and in
 * which thread and at what moment it is destroyed. Builders are made inside runInWorkerThread,
 * chart() hands out a shared pointer, and the tests then drop builder and copies in different
 * orders. A DestructionWatch connected to the chart records the end of its life, which the tests
 * compare with the GUI thread. One table runs the hand-off for several chart classes, and the last
 * test covers a builder made in the GUI thread itself.
 */
#include "barchart.h"
#include "boxandwhiskerschart.h"
#include "chartbuildrun.h"
#include "hangguard.h"
#include "histogramchart.h"
#include "mainwindowmetatypes.h"
#include "piechart.h"
#include "plotresultitem.h"
#include "scatterchart_genomicmappingonxaxis_homosapiens.h"
#include "scatterchart_genomicmappingrankonxaxis_homosapiens.h"
#include "scatterchart_rankonxaxis.h"

#include <QPointer>
#include <QTimer>
#include <QtCharts/QBarSeries>
#include <QtTest>

#include <atomic>
#include <memory>

QT_CHARTS_USE_NAMESPACE

typedef std::function<BaseChart *()> MakeBuilder;
// Needed so that a std::function can be a column type of the test table and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(MakeBuilder)

namespace {
// The application object lives in the thread that runs the tests, so its thread stands for the GUI
// thread without having to be stored.
QThread *guiThread()
{
    return QCoreApplication::instance()->thread();
}

// The caller owns the returned builder and wraps it in a unique_ptr. It must be called in the
// thread in which the construction is to be tested.
BaseChart *makeBarChart(const QString &title)
{
    return new BarChart(nullptr, title, { "a", "b" }, QStringList { "set" }, { { 1.0, 2.0 } },
        QAbstractSeries::SeriesTypeBar);
}

// Records, from inside QObject::destroyed, that the chart went and in which thread.
struct DestructionWatch
{
    // Both members are atomic because the thread that destroys the chart writes them while another
    // thread may read them.
    std::atomic<bool> destroyed { false };
    std::atomic<QThread *> thread { nullptr };

    // The connection keeps a pointer to this object, so the watch must outlive the chart. The
    // tests therefore declare it outside the lambda or block that holds the builder.
    void watch(QChart *chart)
    {
        QObject::connect(
            chart, &QObject::destroyed, chart,
            [this] {
                // The thread is stored before the flag, so a reader that sees destroyed as true
                // also finds the thread set. The direct connection makes the lambda run in the
                // destroying thread; a queued call would report the thread that handles the event
                // instead.
                thread = QThread::currentThread();
                destroyed = true;
            },
            Qt::DirectConnection);
    }
};
} // namespace

class TestBaseChart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void builtInAWorkerThread_data();
    void builtInAWorkerThread();
    void aCopyKeepsTheChartAlive();
    void withoutACopyTheBuilderDestroysTheChartInTheGuiThread();
    void aCopyDroppedInTheWorkerIsDestroyedInTheGuiThread();
    void buildersInSequenceEachGetTheirOwnChart();
    void aQuitOfTheWorkerThreadDoesNotCutTheHandOffShort();
    void builtInTheGuiThread();
};

void TestBaseChart::initTestCase()
{
    registerMainWindowMetaTypes();
}

void TestBaseChart::builtInAWorkerThread_data()
{
    QTest::addColumn<MakeBuilder>("make");
    QTest::addColumn<QString>("title");

    const QVector<int> chromosomes { 1, 1, 2 };
    // Rows store a function, not a finished builder, because the constructor has to run in the
    // worker thread, long after this function has returned. The explicit MakeBuilder gives the
    // lambda the exact type of the column.
    QTest::newRow("bar") << MakeBuilder([] {
        return new BarChart(nullptr, "bar", { "a", "b" }, QStringList { "s", "t" },
            { { 1, 2 }, { 3, 4 } }, QAbstractSeries::SeriesTypeStackedBar);
    }) << "bar";
    QTest::newRow("bar, one set") << MakeBuilder([] {
        return new BarChart(nullptr, "bar1", { "a" }, QString("s"), QVector<double> { 1 },
            QAbstractSeries::SeriesTypeHorizontalBar);
    }) << "bar1";
    QTest::newRow("histogram") << MakeBuilder([] {
        return new HistogramChart(
            nullptr, "histogram", { "s", "t" }, { { 0.5 }, { 0.2 } }, 2, 0.0, 1.0, false);
    }) << "histogram";
    QTest::newRow("histogram, one vector") << MakeBuilder([] {
        return new HistogramChart(
            nullptr, "histogram1", QVector<double> { 0.5 }, 2, 0.0, 1.0, true);
    }) << "histogram1";
    QTest::newRow("box") << MakeBuilder([] {
        return new BoxAndWhiskersChart(nullptr, "box", { "v" }, { "s" },
            QVector<QVector<QVector<double>>> { { { 1, 2, 3 } } });
    }) << "box";
    QTest::newRow("box, one vector") << MakeBuilder([] {
        return new BoxAndWhiskersChart(nullptr, "box1", QVector<double> { 1, 2 });
    }) << "box1";
    QTest::newRow("rank scatter") << MakeBuilder([] {
        return new ScatterChart_RankOnXAxis(
            nullptr, "rank", { "s" }, { { 1, 2 } }, { { 0.5, 0.7 } }, QChart::ChartTypeCartesian);
    }) << "rank";
    QTest::newRow("rank scatter, one vector") << MakeBuilder([] {
        return new ScatterChart_RankOnXAxis(
            nullptr, "rank1", QVector<int> { 1 }, QVector<double> { 2.0 }, QChart::ChartTypePolar);
    }) << "rank1";
    // The chromosomes are captured by value: the local vector is gone by the time the row is run.
    QTest::newRow("genomic rank") << MakeBuilder([chromosomes] {
        return new ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens(nullptr, "genomic rank",
            chromosomes, { "s" }, { { 1, 2, 3 } }, { { 1.0, 2.0, 3.0 } },
            QChart::ChartTypeCartesian);
    }) << "genomic rank";
    QTest::newRow("genomic rank, one vector") << MakeBuilder([chromosomes] {
        return new ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens(nullptr, "genomic rank1",
            chromosomes, QVector<int> { 1, 2, 3 }, QVector<double> { 1.0, 2.0, 3.0 },
            QChart::ChartTypePolar);
    }) << "genomic rank1";
    QTest::newRow("genomic position") << MakeBuilder([chromosomes] {
        return new ScatterChart_GenomicMappingOnXAxis_HomoSapiens(nullptr, "genomic position",
            chromosomes, { 10.0, 20.0, 300.0 }, 0.0, 400.0, { "s", "t" },
            { { 10.0 }, { 20.0, 300.0 } }, { { 1.0 }, { 2.0, 3.0 } }, QChart::ChartTypeCartesian,
            true);
    }) << "genomic position";
    QTest::newRow("genomic position, one vector") << MakeBuilder([chromosomes] {
        return new ScatterChart_GenomicMappingOnXAxis_HomoSapiens(nullptr, "genomic position1",
            chromosomes, { 10.0, 20.0, 300.0 }, 0.0, 400.0, QVector<double> { 10.0, 20.0, 300.0 },
            QVector<double> { 1.0, 2.0, 3.0 }, QChart::ChartTypeCartesian, false);
    }) << "genomic position1";
    QTest::newRow("pie") << MakeBuilder([] {
        return new PieChart(nullptr, "pie", { "A", "B" }, { "a", "b" }, { 1.0, 2.0 });
    }) << "pie";
}

void TestBaseChart::builtInAWorkerThread()
{
    QFETCH(MakeBuilder, make);
    QFETCH(QString, title);

    QSharedPointer<QChart> chart;
    QThread *builderThread = nullptr;
    // The lambda writes to locals of the test by reference. This relies on runInWorkerThread
    // returning only after the lambda has finished.
    runInWorkerThread([&] {
        std::unique_ptr<BaseChart> builder(make());
        chart = builder->chart();
        // Read while the builder still exists; the unique_ptr deletes it at the end of the lambda,
        // and from then on only the copy in chart keeps the chart alive.
        builderThread = builder->thread();
    });
    QVERIFY(chart);
    QCOMPARE(chart->title(), title);
    QCOMPARE(chart->thread(), guiThread());
    // Although constructed in the worker, the builder itself must belong to the GUI thread, just
    // like its chart.
    QCOMPARE(builderThread, guiThread());
    QVERIFY(!chart->series().isEmpty());
}

void TestBaseChart::aCopyKeepsTheChartAlive()
{
    QSharedPointer<QChart> copy;
    runInWorkerThread([&] {
        std::unique_ptr<BaseChart> builder(makeBarChart("kept"));
        copy = builder->chart();
    });
    // A QPointer does not own the chart and turns null when the chart is destroyed, so it can
    // observe the lifetime without prolonging it.
    QPointer<QChart> chart = copy.data();
    QVERIFY(chart);

    auto *item = new PlotResultItem(nullptr, "plot", copy);
    copy.reset();
    // Had the item not kept a reference, the chart's deferred deletion would run here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QVERIFY(chart);
    QCOMPARE(item->chart()->title(), QString("kept"));

    delete item;
    // No events are processed after the delete, so the item must have held the last reference and
    // its release in the GUI thread must destroy the chart immediately.
    QVERIFY(!chart);
}

void TestBaseChart::withoutACopyTheBuilderDestroysTheChartInTheGuiThread()
{
    DestructionWatch watch;
    bool destroyedWithinTheDestructor = false;
    runInWorkerThread([&] {
        std::unique_ptr<BaseChart> builder(makeBarChart("exported"));
        // The shared pointer returned by chart() is a temporary that ends with this statement,
        // which leaves the builder as the sole owner.
        watch.watch(builder->chart().data());
        builder.reset();
        // Read in the worker directly after the reset: the destructor may return only once the GUI
        // thread has destroyed the chart.
        destroyedWithinTheDestructor = watch.destroyed;
    });
    QVERIFY(destroyedWithinTheDestructor);
    QCOMPARE(watch.thread.load(), guiThread());
}

void TestBaseChart::aCopyDroppedInTheWorkerIsDestroyedInTheGuiThread()
{
    DestructionWatch watch;
    // Starts as true so that the check below can pass only if the lambda has really overwritten
    // it.
    bool destroyedAtOnce = true;
    runInWorkerThread([&] {
        QSharedPointer<QChart> copy;
        {
            std::unique_ptr<BaseChart> builder(makeBarChart("dropped"));
            copy = builder->chart();
        }
        // The builder is already gone here and copy is the last reference, so the reset below is
        // what releases the chart.
        watch.watch(copy.data());
        copy.reset();
        destroyedAtOnce = watch.destroyed;
    });
    QVERIFY(!destroyedAtOnce);
    // The macro processes events while it polls, which gives the GUI thread the chance to carry
    // out a deletion that was posted to it.
    QTRY_VERIFY_WITH_TIMEOUT(watch.destroyed, HangGuard::ms);
    QCOMPARE(watch.thread.load(), guiThread());
}

void TestBaseChart::buildersInSequenceEachGetTheirOwnChart()
{
    QSharedPointer<QChart> first;
    QSharedPointer<QChart> second;
    runInWorkerThread([&] {
        std::unique_ptr<BaseChart> builder(makeBarChart("first"));
        first = builder->chart();
        // The argument is evaluated first, so the second chart is built while the first builder
        // still exists; only then is the first builder deleted. Neither step may disturb the chart
        // already held in first.
        builder.reset(makeBarChart("second"));
        second = builder->chart();
    });
    QVERIFY(first && second);
    QVERIFY(first != second);
    QCOMPARE(first->title(), QString("first"));
    QCOMPARE(second->title(), QString("second"));
}

void TestBaseChart::aQuitOfTheWorkerThreadDoesNotCutTheHandOffShort()
{
    // Workers quit their thread on every path, and may drop a builder only afterwards.
    DestructionWatch watch;
    QString title;
    bool destroyedWithinTheDestructor = false;
    runInWorkerThread([&] {
        // After quit() an event loop started in this thread returns at once. A hand-off that
        // waited in such a loop would come back before the GUI thread had done its part, both when
        // building and when destroying.
        QThread::currentThread()->quit();
        std::unique_ptr<BaseChart> builder(makeBarChart("after quit"));
        title = builder->chart()->title();
        watch.watch(builder->chart().data());
        builder.reset();
        destroyedWithinTheDestructor = watch.destroyed;
    });
    QCOMPARE(title, QString("after quit"));
    QVERIFY(destroyedWithinTheDestructor);
    QCOMPARE(watch.thread.load(), guiThread());
}

void TestBaseChart::builtInTheGuiThread()
{
    // A wait in the GUI thread would never end; the watchdog turns that into a failure.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { qFatal("the hand-off waited in the GUI thread"); });
    watchdog.start(30000);

    DestructionWatch watch;
    {
        std::unique_ptr<BaseChart> builder(makeBarChart("gui"));
        QVERIFY(builder->chart());
        QCOMPARE(builder->chart()->title(), QString("gui"));
        QCOMPARE(builder->chart()->series().size(), 1);
        watch.watch(builder->chart().data());
    }
    // The builder went out of scope in the GUI thread, so the chart must be gone as soon as the
    // block ends, without any event being processed.
    QVERIFY(watch.destroyed);
    watchdog.stop();
}

QTEST_MAIN(TestBaseChart)
#include "tst_basechart.moc"
