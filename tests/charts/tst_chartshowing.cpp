#include "chartrecords.h"
#include "chartshowing.h"
#include "childprocess.h"
#include "dashedjaggedseries.h"
#include "guithreadhandoff.h"
#include "hangguard.h"
#include "mainwindowmetatypes.h"
#include "openplotfromfile.h"
#include "plotcheck.h"
#include "plotexportrun.h"
#include "plotresultitem.h"
#include "plotresultitemwidget.h"
#include "settlingchartview.h"
#include "threadcputime.h"

#include <QApplication>
#include <QBuffer>
#include <QGraphicsItem>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTemporaryDir>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace QtCharts;

namespace {

const char pageVariable[] = "CORVALA_TEST_PAGE";

// The child's side: the page the probe is handed on this process's screens.
[[noreturn]] void sayPage()
{
    const PlotCheck::Page page = PlotCheck::largestPage();
    sayAndExit(QStringLiteral("%1 x %2 at %3")
                   .arg(page.size.width())
                   .arg(page.size.height())
                   .arg(page.pixelRatio)
                   .toUtf8());
}

const QColor seriesColor(200, 20, 20);

// A line of three points in a wide pen of its own colour, with its axes.
QChart *plainLine()
{
    auto *chart = new QChart;
    auto *line = new QLineSeries;
    line->append({ QPointF(0, 1), QPointF(1, 3), QPointF(2, 2) });
    line->setPen(QPen(seriesColor, 6.0));
    chart->addSeries(line);
    chart->createDefaultAxes();
    return chart;
}

QChart *dashedLine(int points)
{
    auto *chart = new QChart;
    chart->addSeries(dashedJaggedSeries(points));
    chart->createDefaultAxes();
    return chart;
}

// A chart without animations, and its twin with them all.
const QChart::AnimationOptions twins[] = { QChart::AnimationOptions(QChart::NoAnimation),
    QChart::AnimationOptions(QChart::AllAnimations) };

// That many scatter series of one point each, with their axes and their legend shown or hidden.
QChart *oneSeriesPerPoint(int series, bool legend)
{
    auto *chart = new QChart;
    for (int i = 0; i < series; ++i) {
        auto *scatter = new QScatterSeries;
        scatter->setName(QStringLiteral("series %1").arg(i));
        scatter->append(i, i % 17);
        chart->addSeries(scatter);
    }
    chart->createDefaultAxes();
    chart->legend()->setVisible(legend);
    return chart;
}

// Processor seconds of this thread for what the probe measures of the bytes on its page.
double probedSeconds(QByteArray bytes, const PlotCheck::Page &page)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    auto *chart = new QChart;
    QString refusal;
    const double start = threadSeconds();
    const bool read = OpenPlotFromFile::readChecked(buffer, *chart, &refusal, page, false);
    const double seconds = threadSeconds() - start;
    deleteChart(chart);
    return read ? seconds : -1.0;
}

// Counts the times the scene draws the chart it is a child of, painting nothing itself.
class PaintCounter : public QGraphicsItem
{
public:
    explicit PaintCounter(QGraphicsItem *parent)
        : QGraphicsItem(parent)
    {
    }
    QRectF boundingRect() const override
    {
        return QRectF(0, 0, 1, 1);
    }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        ++paints;
    }
    int paints = 0;
};

// Processor seconds of this thread for the bytes read, shown and closed as the probe shows them:
// without later layouts the whole, as it measures its reference; with them the most any one step
// took (the first showing with the reading, each later layout, the close), as it times steps.
double shownSeconds(QByteArray bytes, const PlotCheck::Page &page, bool laterLayouts)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    double stepStart = threadSeconds();
    const double start = stepStart;
    double largest = 0.0;
    const ChartShowing::StepCheck step = [&stepStart, &largest] {
        const double now = threadSeconds();
        largest = std::max(largest, now - stepStart);
        stepStart = now;
        return QString();
    };
    auto *chart = new QChart;
    QString refusal;
    const bool read = OpenPlotFromFile::readChecked(buffer, *chart, &refusal, page, false,
        laterLayouts, laterLayouts ? step : ChartShowing::StepCheck());
    deleteChart(chart);
    if (!read)
        return -1.0;
    if (!laterLayouts)
        return threadSeconds() - start;
    step();
    return largest;
}

// The most one step of showing the bytes takes here, in times the reference's first showing, as
// the probe measures both: the reference the cheapest of five runs after one that sets up fonts
// and glyphs, the chart's largest step that of the cheaper of two runs after one. The least of
// each, as a busy machine's spread lies above.
double largestStepTimesReference(const QByteArray &bytes, const PlotCheck::Page &page)
{
    const QByteArray reference = PlotCheck::referencePlot();
    const PlotCheck::Page referencePage(PlotCheck::referencePageSize, 1.0, page.paints);
    double referenceSeconds = -1.0;
    for (int run = 0; run < 6; ++run) {
        const double shown = shownSeconds(reference, referencePage, false);
        if (shown <= 0.0)
            return -1.0;
        if (run == 1 || (run > 1 && shown < referenceSeconds))
            referenceSeconds = shown;
    }
    double stepSeconds = -1.0;
    for (int run = 0; run < 3; ++run) {
        const double step = shownSeconds(bytes, page, true);
        if (step <= 0.0)
            return -1.0;
        if (run == 1 || (run == 2 && step < stepSeconds))
            stepSeconds = step;
    }
    return stepSeconds / referenceSeconds;
}

// Lets the page lay out and paint what changed.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QTest::qWait(20);
}

// Processor seconds of this thread for the chart of the bytes read, laid out and painted on the
// page as often as a first showing paints, and closed; nothing after: the cheaper of two runs
// after one that sets up fonts and glyphs.
double firstShowingSeconds(const QByteArray &bytes, const PlotCheck::Page &page)
{
    double best = -1.0;
    for (int run = 0; run < 3; ++run) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        const double start = threadSeconds();
        auto *chart = new QChart;
        if (!PlotFile::read(buffer, *chart))
            return -1.0;
        {
            QGraphicsScene scene;
            scene.addItem(chart);
            chart->resize(page.size);
            chart->layout()->activate();
            QImage image(page.size, QImage::Format_ARGB32_Premultiplied);
            for (int paint = 0; paint < page.paints; ++paint) {
                image.fill(Qt::white);
                QPainter painter(&image);
                scene.render(&painter, QRectF(QPointF(0, 0), page.size), chart->geometry());
            }
            scene.removeItem(chart);
        }
        deleteChart(chart);
        const double seconds = threadSeconds() - start;
        if (run == 1 || (run == 2 && seconds < best))
            best = seconds;
    }
    return best;
}

// The processor time the probe sets for each chart, from the line it says first.
double probeLimitSeconds(const PlotCheck::Page &page)
{
    const QByteArray chart = PlotCheck::referencePlot();
    const PlotChildProtocol::ChildRun run = PlotChildProtocol::runChild(PlotCheck::probePath(),
        PlotCheck::probeArguments(
            { QStringLiteral("reference") }, { chart.size() }, page, PlotCheck::limits()),
        chart, HangGuard::childMs / 1000);
    if (!run.output.startsWith("limits "))
        return -1.0;
    return run.output.split(' ').value(1).toDouble();
}

// A plot page of the chart read from the bytes, shown at the size and laid out there.
struct ShownPage
{
    QSharedPointer<QChart> chart;
    std::unique_ptr<PlotResultItemWidget> widget;
};

ShownPage shownPage(const QByteArray &bytes, const QSize &size)
{
    ShownPage page;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    page.chart = makeSharedChart(new QChart);
    if (!PlotFile::read(buffer, *page.chart))
        return ShownPage();
    QSharedPointer<PlotResultItem> item(
        new PlotResultItem(nullptr, QStringLiteral("p"), page.chart));
    page.widget = std::make_unique<PlotResultItemWidget>(nullptr, item);
    page.widget->resize(size);
    page.widget->show();
    if (!QTest::qWaitForWindowExposed(page.widget.get(), HangGuard::ms))
        return ShownPage();
    settle();
    return page;
}

// What the page shows, as a user would see it.
QImage pixelsOfPage(PlotResultItemWidget &widget)
{
    return widget.chartView()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

int pixelsOf(const QImage &image, const QColor &color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += QColor(image.pixel(x, y)).rgb() == color.rgb() ? 1 : 0;
    return count;
}

} // namespace

class TestChartShowing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void screensBound_data();
    void screensBound();
    void largestPageOfScreens_data();
    void largestPageOfScreens();
    void largestPage_data();
    void largestPage();
    void animatedTwinsGetOneVerdict_data();
    void animatedTwinsGetOneVerdict();
    void animatedChartExportsItsSeries();
    void probeLaysOutAgain_data();
    void probeLaysOutAgain();
    void laterLayoutsWithinWhatIsProbed_data();
    void laterLayoutsWithinWhatIsProbed();
    void pageShowsTheFinalFrameAndKeepsTheSetting();
    void pageLaysOutOncePerSettledSize_data();
    void pageLaysOutOncePerSettledSize();
    void stepLimitBelowTheWholeRunsLimit();
    void probeRefusesAStepPastItsLimit_data();
    void probeRefusesAStepPastItsLimit();
    void probeAcceptsTwiceTheLargestStep();
    void limitBoundsTheReferencesFirstShowing_data();
    void limitBoundsTheReferencesFirstShowing();
};

void TestChartShowing::initTestCase()
{
    registerMainWindowMetaTypes();
}

void TestChartShowing::screensBound_data()
{
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("bound");
    QTest::newRow("none") << QList<QRect>() << QRect();
    QTest::newRow("one") << QList<QRect> { QRect(0, 0, 1920, 1080) } << QRect(0, 0, 1920, 1080);
    // Side by side: twice the width of either.
    QTest::newRow("two side by side") << QList<QRect> { QRect(0, 0, 1920, 1080),
        QRect(1920, 0, 1920, 1080) } << QRect(0, 0, 3840, 1080);
    // A smaller screen right of a larger one and lower: 2560 + 1920 wide, 1440 high.
    QTest::newRow("unequal, offset")
        << QList<QRect> { QRect(0, 0, 2560, 1440), QRect(2560, 360, 1920, 1080) }
        << QRect(0, 0, 4480, 1440);
    // One left of the primary, one above it.
    QTest::newRow("left and above") << QList<QRect> { QRect(0, 0, 1920, 1080),
        QRect(-1280, 0, 1280, 1024), QRect(0, -900, 1600, 900) }
                                    << QRect(-1280, -900, 3200, 1980);
}

void TestChartShowing::screensBound()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, bound);
    QCOMPARE(ChartShowing::screensBound(screens), bound);
}

void TestChartShowing::largestPageOfScreens_data()
{
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QList<double>>("ratios");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("ratio");
    QTest::newRow("none") << QList<QRect>() << QList<double>() << QSize(1200, 800) << 1.0;
    // Never below the budget's page, nor below a ratio of 1.
    QTest::newRow("one small") << QList<QRect> { QRect(0, 0, 800, 600) } << QList<double> { 1.0 }
                               << QSize(1200, 800) << 1.0;
    QTest::newRow("one at ratio 2") << QList<QRect> { QRect(0, 0, 1920, 1080) }
                                    << QList<double> { 2.0 } << QSize(1920, 1080) << 2.0;
    QTest::newRow("ratio below 1") << QList<QRect> { QRect(0, 0, 1600, 1200) }
                                   << QList<double> { 0.5 } << QSize(1600, 1200) << 1.0;
    // 1920 + 2560 wide, as high as the higher; the ratio of the finer, the second.
    QTest::newRow("side by side, the second finer")
        << QList<QRect> { QRect(0, 0, 1920, 1080), QRect(1920, 0, 2560, 1440) }
        << QList<double> { 1.0, 2.0 } << QSize(4480, 1440) << 2.0;
    // From x -1280 to 1920 and y -900 to 1080; the ratio of the finest, the first.
    QTest::newRow("left and above, the first finest")
        << QList<QRect> { QRect(0, 0, 1920, 1080), QRect(-1280, 0, 1280, 1024),
               QRect(0, -900, 1600, 900) }
        << QList<double> { 2.0, 1.0, 1.5 } << QSize(3200, 1980) << 2.0;
    // Two screens one above the other, each narrower than the budget's page: its width, their
    // height.
    QTest::newRow("stacked, narrow")
        << QList<QRect> { QRect(0, 0, 1000, 700), QRect(0, 700, 1000, 700) }
        << QList<double> { 1.0, 1.0 } << QSize(1200, 1400) << 1.0;
}

void TestChartShowing::largestPageOfScreens()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(QList<double>, ratios);
    QFETCH(QSize, size);
    QFETCH(double, ratio);
    const PlotCheck::Page page = PlotCheck::largestPage(screens, ratios);
    QCOMPARE(page.size, size);
    QCOMPARE(page.pixelRatio, ratio);
    QCOMPARE(page.paints, PlotCheck::firstShowingPaints);
}

void TestChartShowing::largestPage_data()
{
    QTest::addColumn<QString>("scaleFactor");
    QTest::addColumn<QString>("page");
    // The offscreen screen is 800 x 600: the page is the budget's own, at the screen's ratio.
    QTest::newRow("ratio 1") << QString() << QStringLiteral("1200 x 800 at 1");
    QTest::newRow("ratio 2") << QStringLiteral("2") << QStringLiteral("1200 x 800 at 2");
}

void TestChartShowing::largestPage()
{
    QFETCH(QString, scaleFactor);
    QFETCH(QString, page);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
    if (!scaleFactor.isEmpty())
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scaleFactor);
    // Against a hang only.
    QCOMPARE(runChildWithin(pageVariable, 0, {}, 120, environment), page);
}

void TestChartShowing::animatedTwinsGetOneVerdict_data()
{
    // Points of a dashed jagged line; none for the plain line.
    QTest::addColumn<int>("dashedPoints");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain line") << 0 << true;
    // Hundreds of times the plain chart in Qt's dash stroking, once its points are drawn.
    QTest::newRow("dashed jagged line") << 20000 << false;
}

void TestChartShowing::animatedTwinsGetOneVerdict()
{
    QFETCH(int, dashedPoints);
    QFETCH(bool, accepted);
    for (const QChart::AnimationOptions options : twins) {
        std::unique_ptr<QChart> chart(dashedPoints > 0 ? dashedLine(dashedPoints) : plainLine());
        chart->setAnimationOptions(options);
        const QByteArray bytes = PlotFile::bytes(*chart);
        const PlotCheck::Verdict verdict = PlotCheck::run(bytes, QStringLiteral("chart"),
            PlotCheck::Page(QSize(1200, 800), 1.0, PlotCheck::firstShowingPaints));
        QVERIFY2(verdict.accepted == accepted,
            qPrintable(QStringLiteral("animations %1: %2").arg(int(options)).arg(verdict.line)));
    }
}

void TestChartShowing::animatedChartExportsItsSeries()
{
    QTemporaryDir dir;
    QList<QImage> images;
    for (const QChart::AnimationOptions options : twins) {
        std::unique_ptr<QChart> chart(plainLine());
        chart->setAnimationOptions(options);
        chart->resize(800, 600);
        const QString path = dir.filePath(QStringLiteral("chart%1.png").arg(int(options)));
        const Outcome outcome = exportChart(chart.get(), path, 100, 80, 100);
        QVERIFY2(!outcome.error, qPrintable(outcome.message));
        QImage image;
        QVERIFY(image.load(path));
        images.append(image.convertToFormat(QImage::Format_ARGB32));
        // The window keeps the animations it was given.
        QCOMPARE(chart->animationOptions(), options);
    }
    QVERIFY(pixelsOf(images.at(0), seriesColor) > 0);
    QCOMPARE(images.at(1), images.at(0));
}

void TestChartShowing::probeLaysOutAgain_data()
{
    QTest::addColumn<QSize>("page");
    QTest::addColumn<bool>("legend");
    QTest::addColumn<QSize>("resized");
    // The legend's visibility changes: switched off and on, or on and off, and once more when a
    // hidden one is read over the shown one a chart starts with.
    QTest::addColumn<int>("switches");
    // Three quarters of each side, rounded down.
    QTest::newRow("budget's page, legend shown")
        << QSize(1200, 800) << true << QSize(900, 600) << 2;
    QTest::newRow("budget's page, legend hidden")
        << QSize(1200, 800) << false << QSize(900, 600) << 3;
    QTest::newRow("odd sides") << QSize(1001, 703) << true << QSize(750, 527) << 2;
}

void TestChartShowing::probeLaysOutAgain()
{
    QFETCH(QSize, page);
    QFETCH(bool, legend);
    QFETCH(QSize, resized);
    QFETCH(int, switches);
    std::unique_ptr<QChart> made(oneSeriesPerPoint(3, legend));
    made->setAnimationOptions(QChart::AllAnimations);
    QByteArray bytes = PlotFile::bytes(*made);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QChart chart;
    const QSignalSpy visibility(chart.legend(), &QGraphicsObject::visibleChanged);
    QString refusal;
    QList<QSize> steps;
    const ChartShowing::StepCheck step = [&steps, &chart] {
        steps.append(chart.size().toSize());
        return QString();
    };
    QVERIFY(OpenPlotFromFile::readChecked(
        buffer, chart, &refusal, PlotCheck::Page(page), false, true, step));
    QCOMPARE(visibility.count(), switches);
    // Each step measured where it ends: the first showing, a resize to the smaller page and one
    // back to the first, the largest the window reaches, and the legend switched twice there.
    QCOMPARE(steps, (QList<QSize> { page, resized, page, page, page }));
    // Left as the last layout measured it, its legend as stored.
    QCOMPARE(chart.size().toSize(), page);
    QCOMPARE(chart.legend()->isVisible(), legend);
    QCOMPARE(chart.animationOptions(), QChart::AnimationOptions(QChart::NoAnimation));
}

void TestChartShowing::laterLayoutsWithinWhatIsProbed_data()
{
    QTest::addColumn<bool>("legend");
    QTest::newRow("legend shown") << true;
    QTest::newRow("legend hidden") << false;
}

void TestChartShowing::laterLayoutsWithinWhatIsProbed()
{
    QFETCH(bool, legend);
    const int series = 1000;
    const PlotCheck::Page page(QSize(1200, 800), 1.0, PlotCheck::firstShowingPaints);
    std::unique_ptr<QChart> made(oneSeriesPerPoint(series, legend));
    const QByteArray bytes = PlotFile::bytes(*made);
    made.reset();
    const double probed = probedSeconds(bytes, page);
    QVERIFY(probed > 0.0);

    // The chart on a plot page, as the window shows it, resized and its legend switched as a
    // user does. Both costs in this thread's processor time, in the same run.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QSharedPointer<QChart> chart = makeSharedChart(new QChart);
    QVERIFY(PlotFile::read(buffer, *chart));
    QSharedPointer<PlotResultItem> item(
        new PlotResultItem(nullptr, QStringLiteral("series"), chart));
    PlotResultItemWidget widget(nullptr, item);
    widget.resize(page.size);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    settle();
    // Idle for a while after the first showing, as a user looks at it: a scene index is rebuilt
    // on a timer of Qt's two seconds after the items were added.
    QTest::qWait(3000);
    const double start = threadSeconds();
    for (int resize = 0; resize < 6; ++resize) {
        widget.resize(resize % 2 == 0 ? QSize(900, 600) : page.size);
        settle();
    }
    for (int i = 0; i < 2; ++i) {
        chart->legend()->setVisible(!chart->legend()->isVisible());
        settle();
    }
    const double later = threadSeconds() - start;
    QCOMPARE(chart->legend()->isVisible(), legend);
    // What the probe measured bounds what the window then does, with room for a measurement's
    // spread: three of the six resizes are to the page the probe did not lay the chart out at.
    QVERIFY2(later <= 4.0 * probed,
        qPrintable(QStringLiteral("probed %1 s, six resizes and two legend switches %2 s")
                       .arg(probed)
                       .arg(later)));
}

void TestChartShowing::pageShowsTheFinalFrameAndKeepsTheSetting()
{
    // An animation of a minute has barely begun when the page is first painted: the animated
    // twin shows the same pixels as the plain one only when the page draws its final frame.
    QList<QImage> images;
    for (const QChart::AnimationOptions options : twins) {
        QSharedPointer<QChart> chart = makeSharedChart(plainLine());
        chart->setAnimationOptions(options);
        chart->setAnimationDuration(60000);
        QSharedPointer<PlotResultItem> item(
            new PlotResultItem(nullptr, QStringLiteral("line"), chart));
        PlotResultItemWidget widget(nullptr, item);
        widget.resize(800, 600);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget, HangGuard::ms));
        settle();
        images.append(widget.chartView()->grab().toImage().convertToFormat(QImage::Format_ARGB32));
        // Its file, as the window saves it, keeps the animations it was given.
        QBuffer buffer;
        buffer.setData(PlotFile::bytes(*chart));
        buffer.open(QIODevice::ReadOnly);
        QChart read;
        QVERIFY(PlotFile::read(buffer, read));
        QCOMPARE(read.animationOptions(), options);
        QCOMPARE(read.animationDuration(), 60000);
    }
    QVERIFY(pixelsOf(images.at(0), seriesColor) > 0);
    QCOMPARE(images.at(1), images.at(0));
}

void TestChartShowing::pageLaysOutOncePerSettledSize_data()
{
    QTest::addColumn<int>("series");
    // The processor time of a layout and its paint past which the page waits for the size.
    QTest::addColumn<double>("costlySeconds");
    // The chart's layouts for a drag of twenty steps.
    QTest::addColumn<int>("dragLayouts");
    // The times the chart is drawn during the drag, and then once the size has held.
    QTest::addColumn<int>("dragPaints");
    QTest::addColumn<int>("settledPaints");
    // A thousand series and their legend entries take some 0.08 s a layout and paint here: at a
    // bound of 0.01 s the chart is costly on a core several times faster too, and the page waits
    // for the size to settle, showing the frame it painted last.
    QTest::newRow("costly chart") << 1000 << 0.01 << 1 << 0 << 1;
    // Quick to lay out at the page's own bound: it follows every step.
    QTest::newRow("quick chart") << 3 << SettlingChartView::costlyLayoutSeconds << 20 << 20 << 0;
}

void TestChartShowing::pageLaysOutOncePerSettledSize()
{
    QFETCH(int, series);
    QFETCH(double, costlySeconds);
    QFETCH(int, dragLayouts);
    QFETCH(int, dragPaints);
    QFETCH(int, settledPaints);
    std::unique_ptr<QChart> made(oneSeriesPerPoint(series, true));
    const QByteArray bytes = PlotFile::bytes(*made);
    made.reset();
    ShownPage page = shownPage(bytes, QSize(1000, 700));
    QVERIFY(page.widget);
    QChartView *view = page.widget->chartView();
    QTRY_COMPARE_WITH_TIMEOUT(page.chart->size().toSize(), view->size(), HangGuard::ms);
    auto *settling = qobject_cast<SettlingChartView *>(view);
    QVERIFY(settling);
    settling->setCostlyLayoutSeconds(costlySeconds);
    int layouts = 0;
    connect(page.chart.data(), &QGraphicsWidget::geometryChanged, this, [&layouts] { ++layouts; });
    // Six resizes, each left to settle: one layout each.
    const QSize sizes[] = { QSize(1900, 1150), QSize(1000, 700), QSize(1600, 1000),
        QSize(1200, 800), QSize(1900, 1150), QSize(1000, 700) };
    for (int resize = 0; resize < 6; ++resize) {
        page.widget->resize(sizes[resize]);
        QTRY_COMPARE_WITH_TIMEOUT(page.chart->size().toSize(), view->size(), HangGuard::ms);
        settle();
        QCOMPARE(layouts, resize + 1);
    }
    // A drag of the window's edge: twenty sizes one after the other, then the last one holds.
    auto *counter = new PaintCounter(page.chart.data());
    QSize size;
    for (int step = 1; step <= 20; ++step) {
        size = QSize(1000 + 40 * step, 700 + 20 * step);
        page.widget->resize(size);
        QCoreApplication::processEvents();
    }
    const int paintsInDrag = counter->paints;
    QTRY_COMPARE_WITH_TIMEOUT(page.chart->size().toSize(), size, HangGuard::ms);
    QTest::qWait(3 * SettlingChartView::settleMs);
    QCOMPARE(layouts, 6 + dragLayouts);
    QCOMPARE(paintsInDrag, dragPaints);
    QCOMPARE(counter->paints - paintsInDrag, settledPaints);
    delete counter;
    // In the end the same pixels as a page first shown at that size.
    ShownPage fresh = shownPage(bytes, size);
    QVERIFY(fresh.widget);
    QTRY_COMPARE_WITH_TIMEOUT(fresh.chart->size().toSize(), size, HangGuard::ms);
    QCOMPARE(pixelsOfPage(*page.widget), pixelsOfPage(*fresh.widget));
}

void TestChartShowing::stepLimitBelowTheWholeRunsLimit()
{
    // A step limit above the whole run's would never refuse a step the run's limit had not.
    const PlotCheck::Limits defaults;
    QVERIFY2(defaults.stepTimesReference < defaults.timesReference,
        qPrintable(QStringLiteral("step %1, whole run %2 times the reference")
                       .arg(defaults.stepTimesReference)
                       .arg(defaults.timesReference)));
}

void TestChartShowing::probeRefusesAStepPastItsLimit_data()
{
    QTest::addColumn<double>("stepTimesReference");
    QTest::addColumn<bool>("accepted");
    // Each step of the chart of a thousand series costs several times the reference's whole
    // first showing; the limit of all its steps together is far above.
    QTest::newRow("each step past the limit") << 1.0 << false;
    QTest::newRow("within the limit") << 10000.0 << true;
}

void TestChartShowing::probeRefusesAStepPastItsLimit()
{
    QFETCH(double, stepTimesReference);
    QFETCH(bool, accepted);
    if (PlotCheck::underSanitizer)
        QSKIP("a sanitizer slows the program's own code in the reference chart, not Qt's drawing");
    std::unique_ptr<QChart> made(oneSeriesPerPoint(1000, true));
    const QByteArray bytes = PlotFile::bytes(*made);
    made.reset();
    const PlotCheck::Limits before = PlotCheck::limits();
    PlotCheck::Limits limits = before;
    limits.timesReference = 10000.0;
    limits.stepTimesReference = stepTimesReference;
    limits.wallSeconds = HangGuard::childMs / 1000;
    PlotCheck::setLimits(limits);
    const PlotCheck::Verdict verdict = PlotCheck::run(bytes, QStringLiteral("c.plot"),
        PlotCheck::Page(QSize(1200, 800), 1.0, PlotCheck::firstShowingPaints));
    PlotCheck::setLimits(before);
    QVERIFY2(verdict.accepted == accepted, qPrintable(verdict.line));
    if (!accepted) {
        const QRegularExpression line(QRegularExpression::anchoredPattern(
            QRegularExpression::escape("plot file \"c.plot\": one step of showing the chart (its "
                                       "first showing, a resize, its legend switched) takes more "
                                       "than 1 times as long as a plain chart's first showing (")
            + "[0-9]+\\.[0-9] s here\\)"));
        QVERIFY2(line.match(verdict.line).hasMatch(), qPrintable(verdict.line));
    }
}

void TestChartShowing::probeAcceptsTwiceTheLargestStep()
{
    if (PlotCheck::underSanitizer)
        QSKIP("a sanitizer slows the program's own code in the reference chart, not Qt's drawing");
    // A dashed line, painted once a showing: each of its steps costs about one paint of it, so
    // that its six steps together take about four times its largest, and a probe that timed a
    // step from the start would refuse it. Twice: room for what two processes' measurements of
    // the same step differ.
    std::unique_ptr<QChart> made(dashedLine(300));
    const QByteArray bytes = PlotFile::bytes(*made);
    made.reset();
    const PlotCheck::Page page(QSize(1200, 800), 1.0, 1);
    const double largest = largestStepTimesReference(bytes, page);
    QVERIFY(largest > 0.0);
    const PlotCheck::Limits before = PlotCheck::limits();
    PlotCheck::Limits limits = before;
    limits.timesReference = 10000.0;
    limits.stepTimesReference = 2.0 * largest;
    limits.wallSeconds = HangGuard::childMs / 1000;
    PlotCheck::setLimits(limits);
    const PlotCheck::Verdict verdict = PlotCheck::run(bytes, QStringLiteral("d.plot"), page);
    PlotCheck::setLimits(before);
    QVERIFY2(verdict.accepted, qPrintable(verdict.line));
}

void TestChartShowing::limitBoundsTheReferencesFirstShowing_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("pixelRatio");
    QTest::newRow("1200 x 800") << QSize(1200, 800) << 1.0;
    // A larger page costs the reference several times more; the limit stays that of the first.
    QTest::newRow("3840 x 2160") << QSize(3840, 2160) << 1.0;
    QTest::newRow("1200 x 800 at pixel ratio 2") << QSize(1200, 800) << 2.0;
}

void TestChartShowing::limitBoundsTheReferencesFirstShowing()
{
    QFETCH(QSize, size);
    QFETCH(double, pixelRatio);
    if (PlotCheck::underSanitizer)
        QSKIP("a sanitizer slows the program's own code in the reference chart, not Qt's drawing");
    const PlotCheck::Page atReference(QSize(1200, 800), 1.0, PlotCheck::firstShowingPaints);
    const PlotCheck::Page page(size, pixelRatio, PlotCheck::firstShowingPaints);
    // Both in the same run: the reference read, shown once and closed in this thread at 1200 x 800,
    // and the limit the probe sets for a chart of the row's page, which neither the page nor the
    // charts' later layouts, measured too, may raise. Taken in turns and the least of each, as a
    // busy machine's spread lies above; room for what is left of it between two processes: twice
    // either way.
    double first = 0.0;
    double limit = 0.0;
    for (int round = 0; round < 5; ++round) {
        const double shown = firstShowingSeconds(PlotCheck::referencePlot(), atReference);
        QVERIFY(shown > 0.0);
        const double set = probeLimitSeconds(page);
        QVERIFY(set > 0.0);
        first = round == 0 ? shown : std::min(first, shown);
        limit = round == 0 ? set : std::min(limit, set);
    }
    const double times = PlotCheck::limits().timesReference;
    QVERIFY2(limit <= 2.0 * times * first && limit >= times * first / 2.0,
        qPrintable(QStringLiteral("first showing %1 s, limit %2 s (%3 times it)")
                       .arg(first)
                       .arg(limit)
                       .arg(limit / first)));
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(pageVariable))
        sayPage();
    TestChartShowing test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_chartshowing.moc"
