#include "../io/recordedworkerrun.h"
#include "chartrecords.h"
#include "dashedjaggedseries.h"
#include "guithreadhandoff.h"
#include "mainwindowmetatypes.h"
#include "openplotfromfile.h"
#include "openplotworkerclass.h"
#include "plotcheck.h"
#include "plotresultitem.h"
#include "testthread.h"
#include "threadcputime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <functional>

#include <sys/stat.h>

using namespace QtCharts;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The plot file of a chart of the dashed jagged line alone.
QByteArray dashedJaggedLine(int points)
{
    QChart chart;
    chart.addSeries(dashedJaggedSeries(points));
    return PlotFile::bytes(chart);
}

// Two value axes of that many ticks each, their grid lines drawn with pens that wide.
QByteArray wideGrid(int ticks, double penWidth)
{
    QChart chart;
    for (const Qt::Alignment side : { Qt::AlignBottom, Qt::AlignLeft }) {
        auto *axis = new QValueAxis;
        axis->setRange(0, ticks);
        axis->setTickCount(ticks);
        axis->setLabelsVisible(false);
        axis->setGridLinePen(QPen(QColor(200, 200, 200), penWidth));
        chart.addAxis(axis, side);
    }
    return PlotFile::bytes(chart);
}

// A jagged line in a pen 1000 px wide whose dashes are half a thousandth of its width: Qt's
// stroker makes millions of dashes, and goes on with a null pointer once memory runs out.
QByteArray wideHalfPixelDashes(int points)
{
    QChart chart;
    auto *line = new QLineSeries;
    for (int i = 0; i < points; ++i)
        line->append(i, (i % 2) * 100.0);
    QPen pen(Qt::black, 1000.0, Qt::CustomDashLine);
    pen.setDashPattern({ 0.0005, 0.0005 });
    line->setPen(pen);
    chart.addSeries(line);
    return PlotFile::bytes(chart);
}

QByteArray titled(const QString &title)
{
    QChart chart;
    chart.setTitle(title);
    auto *line = new QLineSeries;
    line->append({ QPointF(0, 1), QPointF(1, 3), QPointF(2, 2) });
    chart.addSeries(line);
    return PlotFile::bytes(chart);
}

// A line series on as many value axes as given, attached to each once.
QByteArray lineOnAxes(int axes)
{
    QChart chart;
    auto *line = new QLineSeries;
    line->append({ QPointF(0, 1), QPointF(1, 2) });
    chart.addSeries(line);
    for (int i = 0; i < axes; ++i) {
        auto *axis = new QValueAxis;
        chart.addAxis(axis, i % 2 == 0 ? Qt::AlignBottom : Qt::AlignLeft);
        line->attachAxis(axis);
    }
    return PlotFile::bytes(chart);
}

QByteArray qint32Bytes(const QList<qint32> &values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (const qint32 value : values)
        out << value;
    return bytes;
}

// The bytes with the attached-axis list of the one line series replaced: the list follows the
// series record's end marker.
QByteArray withAttachments(
    const QByteArray &plot, const QList<qint32> &written, const QList<qint32> &instead)
{
    QByteArray marker;
    QDataStream out(&marker, QIODevice::WriteOnly);
    out << QStringLiteral("_QLineSeries_end#");
    const int at = plot.lastIndexOf(marker);
    if (at < 0)
        return QByteArray();
    const int list = at + marker.size();
    const QByteArray old = qint32Bytes(written);
    if (plot.mid(list, old.size()) != old)
        return QByteArray();
    QByteArray patched = plot;
    patched.replace(list, old.size(), qint32Bytes(instead));
    return patched;
}

struct Opened
{
    bool error = false;
    QString message;
    QString title;
};

// Opens the file as a plot command's template is opened, from a worker thread; gives up after
// the deadline, against a hang.
Opened openFromWorkerThread(const QString &path,
    const std::function<void(TestThread &)> &meanwhile = {}, qint64 deadlineMs = 600000)
{
    Opened opened;
    TestThread thread([&opened, &path] {
        OpenPlotFromFile opener(nullptr, path, &opened.error, &opened.message);
        opened.title = opener.chart()->title();
    });
    thread.start();
    QElapsedTimer clock;
    clock.start();
    // Against a hang only.
    while (!thread.isFinished() && clock.elapsed() < deadlineMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (meanwhile)
            meanwhile(thread);
    }
    if (!thread.join(1000))
        opened.message = QStringLiteral("still opening after %1 s").arg(deadlineMs / 1000);
    return opened;
}

// Whether a process runs whose command line names the file (a probe reading it).
bool probeRunsOn(const QString &path)
{
    const QByteArray name = path.toLocal8Bit();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains(name))
            return true;
    }
    return false;
}

QString quoted(const QString &path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// The limits of a test row: the defaults with the processor time or the address space lowered.
class LimitsScope
{
public:
    explicit LimitsScope(const PlotCheck::Limits &limits)
        : d_saved(PlotCheck::limits())
    {
        PlotCheck::setLimits(limits);
    }
    ~LimitsScope()
    {
        PlotCheck::setLimits(d_saved);
    }

private:
    PlotCheck::Limits d_saved;
};

// A chart as a plot command builds it: that many bar series of empty sets, or a pie of that many
// slices, each with its legend marker.
QChart *chartWithMarkers(bool pie, int series, int each)
{
    auto *chart = new QChart;
    for (int s = 0; s < series; ++s) {
        if (pie) {
            auto *slices = new QPieSeries;
            for (int i = 0; i < each; ++i)
                slices->append(QStringLiteral("slice ") + QString::number(i), i % 7 + 1.0);
            chart->addSeries(slices);
        } else {
            auto *bars = new QBarSeries;
            QList<QBarSet *> sets;
            for (int i = 0; i < each; ++i)
                sets.append(new QBarSet(QStringLiteral("set ") + QString::number(i)));
            bars->append(sets);
            chart->addSeries(bars);
        }
    }
    return chart;
}

void showOnPage(QChart *chart)
{
    QGraphicsScene scene;
    scene.addItem(chart);
    chart->resize(1200, 800);
    chart->layout()->activate();
    QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter);
    painter.end();
    scene.removeItem(chart);
}

} // namespace

class TestPlotCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedBeyondALimit_data();
    void refusedBeyondALimit();
    void acceptedChartOpensInTheWindow();
    void stopEndsTheProbe();
    void missingProbeIsNamed();
    void swappedInFileEndsWithALine_data();
    void swappedInFileEndsWithALine();
    void attachmentsBeyondTheAxes_data();
    void attachmentsBeyondTheAxes();
    void closeCostsNoMoreThanOpen_data();
    void closeCostsNoMoreThanOpen();
};

void TestPlotCheck::initTestCase()
{
    registerMainWindowMetaTypes();
    QVERIFY2(QFileInfo(PlotCheck::probePath()).isExecutable(), qPrintable(PlotCheck::probePath()));
}

void TestPlotCheck::refusedBeyondALimit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("cpuSeconds");
    QTest::addColumn<int>("addressSpaceMiB");
    QTest::addColumn<QString>("reason");
    const PlotCheck::Limits defaults = PlotCheck::limits();
    // The plain build's limit in every tree: the stroking is Qt's, which no sanitizer slows, so
    // the longer limit of a sanitizer tree could let the wide grid through.
    const int cpuSeconds = defaults.cpuSeconds / PlotCheck::sanitizerSlowdown;
    // Each within the layout budget, each far beyond the limit: tens of seconds of Qt's dash
    // stroking, of wide grid lines, or the address space of thousands of bar labels.
    QTest::newRow("dashed jagged line, processor time")
        << dashedJaggedLine(20000) << cpuSeconds << defaults.addressSpaceMiB
        << QString("the chart takes more than %1 s to lay out, draw and close").arg(cpuSeconds);
    QTest::newRow("wide-pen grid, processor time")
        << wideGrid(1000, 1000.0) << cpuSeconds << defaults.addressSpaceMiB
        << QString("the chart takes more than %1 s to lay out, draw and close").arg(cpuSeconds);
    // Measured: the probe starts and shows a small chart within 150 MiB; this one crashes
    // inside Qt's dash stroker past 600 MiB (and takes 3.4 GB when it may).
    QTest::newRow("wide half-pixel dashes, address space") << wideHalfPixelDashes(
        10000) << 60 << 600 << QString("the chart needs more than 600 MiB to lay out");
}

void TestPlotCheck::refusedBeyondALimit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, cpuSeconds);
    QFETCH(int, addressSpaceMiB);
    QFETCH(QString, reason);
    if (addressSpaceMiB != PlotCheck::limits().addressSpaceMiB && PlotCheck::underSanitizer)
        QSKIP("a sanitizer's allocator leaves no address-space limit to test with");
    PlotCheck::Limits limits = PlotCheck::limits();
    limits.cpuSeconds = cpuSeconds;
    limits.addressSpaceMiB = addressSpaceMiB;
    const LimitsScope scope(limits);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("costly.plot"));
    QVERIFY(writeFile(path, bytes));
    const Opened opened = openFromWorkerThread(path);
    QVERIFY(opened.error);
    QCOMPARE(opened.message, "plot file " + quoted(path) + ": " + reason);
    QCOMPARE(opened.title, QString());
    // The same limits leave room for a plain chart: the limit refused the chart, not the probe.
    QVERIFY(writeFile(path, titled(QStringLiteral("plain"))));
    const Opened plain = openFromWorkerThread(path);
    QVERIFY2(!plain.error, qPrintable(plain.message));
    QCOMPARE(plain.title, QStringLiteral("plain"));
}

void TestPlotCheck::acceptedChartOpensInTheWindow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.plot"));
    QVERIFY(writeFile(path, titled(QStringLiteral("Expression by sample"))));
    QString pathToFile = path;
    const RecordedRun run = runRecorded(new OpenPlotWorkerClass(nullptr, &pathToFile), {}, true);
    QVERIFY(run.finished);
    QCOMPARE(run.linesOfType(LogListModel::Error), QStringList());
    QCOMPARE(run.resultItems.size(), 1);
    auto *item = qobject_cast<PlotResultItem *>(run.resultItems.first().data());
    QVERIFY(item && item->chart());
    QCOMPARE(item->chart()->title(), QStringLiteral("Expression by sample"));
    QCOMPARE(item->chart()->series().size(), 1);
    QCOMPARE(item->chart()->thread(), QThread::currentThread());
}

void TestPlotCheck::stopEndsTheProbe()
{
    // Without Stop the probe would run for a minute on this line.
    PlotCheck::Limits limits = PlotCheck::limits();
    limits.cpuSeconds = 60 * PlotCheck::sanitizerSlowdown;
    limits.wallSeconds = 600;
    const LimitsScope scope(limits);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.plot"));
    QVERIFY(writeFile(path, dashedJaggedLine(20000)));
    bool stopped = false;
    QElapsedTimer sinceStop;
    const Opened opened = openFromWorkerThread(path, [&](TestThread &thread) {
        if (!stopped && probeRunsOn(path)) {
            stopped = true;
            sinceStop.start();
            thread.requestInterruption();
        }
    });
    QVERIFY(stopped);
    QVERIFY(opened.error);
    QCOMPARE(opened.message, "plot file " + quoted(path) + ": the check was stopped");
    QVERIFY(!probeRunsOn(path));
    // Against a hang only: the probe alone would have run on for most of a minute.
    QVERIFY2(sinceStop.elapsed() < 30000, qPrintable(QString::number(sinceStop.elapsed())));
}

void TestPlotCheck::missingProbeIsNamed()
{
    QTemporaryDir dir;
    const QString probe = dir.filePath(QLatin1String(PlotCheck::probeName));
    const QString path = dir.filePath(QStringLiteral("p.plot"));
    QVERIFY(writeFile(path, titled(QStringLiteral("T"))));
    const QString built = PlotCheck::probePath();
    PlotCheck::setProbePath(probe);
    const auto restore = qScopeGuard([&built] { PlotCheck::setProbePath(built); });
    QString pathToFile = path;
    const RecordedRun run = runRecorded(new OpenPlotWorkerClass(nullptr, &pathToFile), {}, true);
    QVERIFY(run.finished);
    QCOMPARE(run.linesOfType(LogListModel::Error),
        QStringList("plot file " + quoted(path) + ": the chart cannot be checked: " + quoted(probe)
            + " is missing"));
    QVERIFY(run.resultItems.isEmpty());
}

void TestPlotCheck::swappedInFileEndsWithALine_data()
{
    QTest::addColumn<bool>("pipe");
    QTest::newRow("named pipe") << true;
    QTest::newRow("link to /dev/zero") << false;
}

void TestPlotCheck::swappedInFileEndsWithALine()
{
    QFETCH(bool, pipe);
    // What the window's own check of the path no longer sees: no writer ever opens the pipe,
    // and /dev/zero never ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.plot"));
    if (pipe)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    // Against a hang only: the line comes before anything is read.
    const Opened opened = openFromWorkerThread(path, {}, 60000 * PlotCheck::sanitizerSlowdown);
    QVERIFY(opened.error);
    QCOMPARE(opened.message, "could not open file " + quoted(path) + " -> not a regular file");
    QCOMPARE(opened.title, QString());
    QVERIFY(!probeRunsOn(path));
}

void TestPlotCheck::attachmentsBeyondTheAxes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // Written by the program: two axes, the series on both (indexes 0 and 1).
    const QByteArray two = lineOnAxes(2);
    QTest::newRow("an axis twice")
        << withAttachments(two, { 2, 0, 1 }, { 2, 1, 1 }) << "series 1 is attached to axis 2 twice";
    QTest::newRow("more than the axes") << withAttachments(two, { 2, 0, 1 },
        { 3, 0, 1, 0 }) << "series 1 is attached to 3 axes, more than the chart's 2";
    // The count, then as many indexes of the one axis.
    QList<qint32> halfAMillion;
    halfAMillion.reserve(500001);
    halfAMillion.append(500000);
    for (int i = 0; i < 500000; ++i)
        halfAMillion.append(0);
    QTest::newRow("one axis, half a million times") << withAttachments(lineOnAxes(1), { 1, 0 },
        halfAMillion) << "series 1 is attached to 500000 axes, more than the chart's 1";
}

void TestPlotCheck::attachmentsBeyondTheAxes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QVERIFY(!bytes.isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.plot"));
    QVERIFY(writeFile(path, bytes));
    const Opened opened = openFromWorkerThread(path);
    QVERIFY(opened.error);
    QCOMPARE(opened.message, "plot file " + quoted(path) + ": " + reason);
}

void TestPlotCheck::closeCostsNoMoreThanOpen_data()
{
    QTest::addColumn<bool>("pie");
    QTest::addColumn<int>("series");
    QTest::addColumn<int>("each");
    QTest::newRow("bar sets") << false << 4 << 1000;
    QTest::newRow("slices") << true << 1 << 5000;
}

void TestPlotCheck::closeCostsNoMoreThanOpen()
{
    QFETCH(bool, pie);
    QFETCH(int, series);
    QFETCH(int, each);
    // Both in this thread, in processor time: building and showing the chart once, then
    // dropping the last reference to it as a plot's page does.
    const double start = threadSeconds();
    QSharedPointer<QChart> chart = makeSharedChart(chartWithMarkers(pie, series, each));
    showOnPage(chart.data());
    const double opened = threadSeconds();
    QCOMPARE(chart->legend()->markers().size(), series * each);
    chart.reset();
    const double closed = threadSeconds();
    const double openSeconds = opened - start;
    const double closeSeconds = closed - opened;
    QVERIFY2(closeSeconds <= openSeconds,
        qPrintable(QString("open %1 s, close %2 s").arg(openSeconds).arg(closeSeconds)));
}

QTEST_MAIN(TestPlotCheck)
#include "tst_plotcheck.moc"
