#include "../io/recordedworkerrun.h"
#include "chartrecords.h"
#include "childprocess.h"
#include "dashedjaggedseries.h"
#include "guithreadhandoff.h"
#include "hangguard.h"
#include "mainwindowmetatypes.h"
#include "openplotfromfile.h"
#include "openplotworkerclass.h"
#include "plotcheck.h"
#include "plotresultitem.h"
#include "stackedwidget.h"
#include "standinprobe.h"
#include "testthread.h"
#include "threadcputime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <functional>

#include <sched.h>
#include <sys/mman.h>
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

// Counts the paints of the widget it watches.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// A child process that runs on one core only.
class PinnedProcess : public QProcess
{
public:
    explicit PinnedProcess(int cpu)
        : d_cpu(cpu)
    {
    }

protected:
    void setupChildProcess() override
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(d_cpu, &set);
        sched_setaffinity(0, sizeof set, &set);
    }

private:
    int d_cpu;
};

const char inheritedLimitVariable[] = "CORVALA_TEST_INHERITED_ADDRESS_SPACE";

// The child's side: an address-space limit of that many bytes, hard and soft as a login node's
// ulimit -v sets it or soft alone (ulimit -S -v), inherited by the probe; says the address space
// it had left before the check, then "accepted" or the refusal's line.
int checkUnderInheritedLimit(rlim_t bytes, bool dashes, bool softOnly)
{
    rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) != 0)
        return 3;
    limit.rlim_cur = bytes;
    if (!softOnly)
        limit.rlim_max = bytes;
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return 3;
    // Nothing but the address space may refuse the dashes.
    if (dashes) {
        PlotCheck::Limits limits = PlotCheck::limits();
        limits.timesReference = 10000.0;
        limits.wallSeconds = 600;
        PlotCheck::setLimits(limits);
    }
    const QByteArray plot = dashes ? wideHalfPixelDashes(10000) : titled(QStringLiteral("plain"));
    const QByteArray headroom = QByteArray::number(PlotChildProtocol::addressSpaceHeadroomMiB());
    const PlotCheck::Verdict verdict = PlotCheck::run(plot, QStringLiteral("p.plot"),
        PlotCheck::Page(QSize(1200, 800), 1.0, PlotCheck::firstShowingPaints));
    sayAndExit(headroom + ' '
        + (verdict.accepted ? QByteArrayLiteral("accepted") : verdict.line.toUtf8()));
}

// What a child under a limit said: the headroom it had, and its line with the address space it
// names ("more than 600 MiB") written "more than N MiB"; namedMiB is -1 when it names none.
struct RoomAnswer
{
    qint64 headroom = 0;
    qint64 namedMiB = -1;
    QString line;
};

RoomAnswer roomAnswer(const QString &answer)
{
    RoomAnswer room;
    const int space = answer.indexOf(QLatin1Char(' '));
    room.headroom = answer.left(space).toLongLong();
    room.line = answer.mid(space + 1);
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("more than (\\d+) MiB")).match(room.line);
    if (match.hasMatch()) {
        room.namedMiB = match.captured(1).toLongLong();
        room.line.replace(match.captured(0), QStringLiteral("more than N MiB"));
    }
    return room;
}

// The address space the probe is asked to keep within, as the lines write it.
QString askedSpaceText()
{
    const int mebibytes = PlotCheck::limits().addressSpaceMiB;
    return mebibytes % 1024 == 0 ? QString::number(mebibytes / 1024) + " GiB"
                                 : QString::number(mebibytes) + " MiB";
}

const char roomLeftVariable[] = "CORVALA_TEST_ROOM_LEFT";

// The child's side: holds 512 MiB of address space that a window with data open holds and a
// probe starting does not, then a session's limit that leaves it that many bytes more, inherited
// by the probe; says the address space it had left before the check, then "accepted" or the
// refusal's line. Unless the kind is "plain", the chart is the wide half-pixel dashes; for
// "unstartable" the probe may take 32 MiB in all.
int checkWithRoomLeft(rlim_t room, const QString &kind)
{
    void *held = mmap(
        nullptr, size_t(512) << 20, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (held == MAP_FAILED || !limitAddressSpaceGrowth(room))
        return 3;
    PlotCheck::Limits limits = PlotCheck::limits();
    // Nothing but the address space may refuse the dashes.
    limits.timesReference = 10000.0;
    limits.wallSeconds = 600;
    if (kind == QLatin1String("unstartable"))
        limits.addressSpaceMiB = 32;
    PlotCheck::setLimits(limits);
    const QByteArray plot = kind == QLatin1String("plain") ? titled(QStringLiteral("plain"))
                                                           : wideHalfPixelDashes(10000);
    const QByteArray headroom = QByteArray::number(PlotChildProtocol::addressSpaceHeadroomMiB());
    const PlotCheck::Verdict verdict = PlotCheck::run(plot, QStringLiteral("p.plot"),
        PlotCheck::Page(QSize(1200, 800), 1.0, PlotCheck::firstShowingPaints));
    sayAndExit(headroom + ' '
        + (verdict.accepted ? QByteArrayLiteral("accepted") : verdict.line.toUtf8()));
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
    void inheritedAddressSpaceLimit_data();
    void inheritedAddressSpaceLimit();
    void probeStartsWithinTheSessionsLimit_data();
    void probeStartsWithinTheSessionsLimit();
    void missingProbeIsNamed_data();
    void missingProbeIsNamed();
    void probePaintsAsOftenAsAFirstShowing();
    void probeFailuresEndWithALine_data();
    void probeFailuresEndWithALine();
    void loadedWallClockKeepsTheVerdict_data();
    void loadedWallClockKeepsTheVerdict();
    void loadStretchIsCapped();
    void probeOnABusyCoreReportsItsLoad();
    void chartAfterOneThatEndsTheProbeIsCheckedAgain();
    void eachChartOfAStartHasItsOwnLimit();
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
    QTest::addColumn<double>("timesReference");
    QTest::addColumn<int>("addressSpaceMiB");
    QTest::addColumn<QString>("reason");
    const PlotCheck::Limits defaults = PlotCheck::limits();
    const QString slow = QRegularExpression::escape(
                             QString("the chart takes more than %1 times as long as a plain chart "
                                     "to lay out, draw and close (")
                                 .arg(defaults.timesReference))
        + "[0-9]+\\.[0-9] s here\\)";
    // Each within the layout budget, each far beyond the limit: hundreds of times the plain
    // chart in Qt's dash stroking, in wide grid lines, or the address space of its dashes.
    QTest::newRow("dashed jagged line, processor time")
        << dashedJaggedLine(20000) << defaults.timesReference << defaults.addressSpaceMiB << slow;
    QTest::newRow("wide-pen grid, processor time")
        << wideGrid(1000, 1000.0) << defaults.timesReference << defaults.addressSpaceMiB << slow;
    // Measured: the probe starts and shows a small chart within 150 MiB; this one crashes
    // inside Qt's dash stroker past 600 MiB (and takes 3.4 GB when it may).
    QTest::newRow("wide half-pixel dashes, address space")
        << wideHalfPixelDashes(10000) << 10000.0 << 600
        << QRegularExpression::escape("the chart needs more than 600 MiB to lay out");
}

void TestPlotCheck::refusedBeyondALimit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(double, timesReference);
    QFETCH(int, addressSpaceMiB);
    QFETCH(QString, reason);
    if (addressSpaceMiB != PlotCheck::limits().addressSpaceMiB && PlotCheck::underSanitizer)
        QSKIP("a sanitizer's allocator leaves no address-space limit to test with");
    if (timesReference == PlotCheck::limits().timesReference && PlotCheck::underSanitizer)
        QSKIP("a sanitizer slows the program's own code in the reference chart, not Qt's "
              "drawing, so the chart's cost relative to it means nothing here");
    PlotCheck::Limits limits = PlotCheck::limits();
    limits.timesReference = timesReference;
    limits.addressSpaceMiB = addressSpaceMiB;
    // The wall-clock deadline only against a hang: on a loaded machine the probe reaches its
    // processor-time limit long after half a minute. Within the guard of the step that waits.
    limits.wallSeconds = 2 * HangGuard::ms / 1000;
    const LimitsScope scope(limits);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("costly.plot"));
    QVERIFY(writeFile(path, bytes));
    const Opened opened = openFromWorkerThread(path);
    QVERIFY(opened.error);
    const QRegularExpression line(QRegularExpression::anchoredPattern(
        QRegularExpression::escape("plot file " + quoted(path) + ": ") + reason));
    QVERIFY2(line.match(opened.message).hasMatch(), qPrintable(opened.message));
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
    limits.timesReference = 10000.0;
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
    // Against a hang only: the message above tells the stop from the probe's own deadline.
    QVERIFY2(sinceStop.elapsed() < HangGuard::ms, qPrintable(QString::number(sinceStop.elapsed())));
}

void TestPlotCheck::inheritedAddressSpaceLimit_data()
{
    QTest::addColumn<bool>("dashes");
    QTest::addColumn<bool>("softOnly");
    QTest::addColumn<QString>("said");
    // Below what the probe asks for, which it cannot raise: a plain chart still opens, and one
    // that needs more is refused with a line that says whose limit it was, at what the window
    // had left of it (written N here).
    const QString refused
        = QStringLiteral("plot file \"p.plot\": the chart needs more than N MiB to lay out, "
                         "the address space this session allows (ulimit -v; charts may take %1)")
              .arg("2 GiB");
    QTest::newRow("plain chart") << false << false << "accepted";
    QTest::newRow("wide half-pixel dashes") << true << false << refused;
    // A soft limit holds as well: the probe does not raise it to the hard one.
    QTest::newRow("plain chart, soft limit") << false << true << "accepted";
    QTest::newRow("wide half-pixel dashes, soft limit") << true << true << refused;
}

void TestPlotCheck::inheritedAddressSpaceLimit()
{
    QFETCH(bool, dashes);
    QFETCH(bool, softOnly);
    QFETCH(QString, said);
    if (PlotCheck::underSanitizer)
        QSKIP("a sanitizer's allocator leaves no address-space limit to test with");
    QCOMPARE(PlotCheck::limits().addressSpaceMiB, 2048);
    // Against a hang only.
    const QString answer = runChildWithin(inheritedLimitVariable, rlim_t(1536) << 20,
        { dashes ? QStringLiteral("dashes") : QStringLiteral("plain"),
            softOnly ? QStringLiteral("soft") : QStringLiteral("hard") },
        600);
    const RoomAnswer room = roomAnswer(answer);
    // What the child held of the 1536 MiB before the check, and some of it, is not the probe's.
    QVERIFY2(room.headroom > 0 && room.headroom < 1536, qPrintable(answer));
    // Only what QProcess took between the two readings lies in between.
    if (room.namedMiB >= 0)
        QVERIFY2(room.namedMiB <= room.headroom && room.namedMiB > room.headroom - 64,
            qPrintable(answer));
    QCOMPARE(room.line, said);
}

void TestPlotCheck::probeStartsWithinTheSessionsLimit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    // Less room than the probe needs to start: the probe starts within the session's limit all
    // the same, and a chart may add to it what the window has left (written N here).
    QTest::newRow("plain chart") << "plain"
                                 << "accepted";
    QTest::newRow("wide half-pixel dashes")
        << "dashes"
        << QStringLiteral("plot file \"p.plot\": the chart needs more than N MiB to lay out, the "
                          "address space this session allows (ulimit -v; charts may take 2 GiB)");
    // A probe that cannot start says nothing of the chart, and the line says so.
    QTest::newRow("probe cannot start")
        << "unstartable"
        << QStringLiteral("plot file \"p.plot\": the chart cannot be checked: PROBE ran out of "
                          "memory as it started, within the 32 MiB of address space it may take");
}

void TestPlotCheck::probeStartsWithinTheSessionsLimit()
{
    QFETCH(QString, kind);
    QFETCH(QString, said);
    if (PlotCheck::underSanitizer)
        QSKIP("a sanitizer's allocator leaves no address-space limit to test with");
    // Against a hang only.
    const QString answer
        = runChildWithin(roomLeftVariable, rlim_t(64) << 20, { kind }, HangGuard::childMs / 1000);
    const RoomAnswer room = roomAnswer(answer);
    QVERIFY2(room.headroom > 0 && room.headroom <= 64, qPrintable(answer));
    // What the window has left, less what QProcess took between the two readings.
    if (room.namedMiB >= 0)
        QVERIFY2(room.namedMiB <= room.headroom && room.namedMiB > room.headroom - 32,
            qPrintable(answer));
    QCOMPARE(
        room.line, QString(said).replace(QStringLiteral("PROBE"), quoted(PlotCheck::probePath())));
}

void TestPlotCheck::probePaintsAsOftenAsAFirstShowing()
{
    // A plot page of the central viewer, made current as the overview makes it.
    StackedWidget stack;
    stack.resize(1200, 800);
    stack.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stack, HangGuard::ms));
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("plain"));
    auto *line = new QLineSeries;
    line->append({ QPointF(0, 1), QPointF(1, 3) });
    chart->addSeries(line);
    QSharedPointer<PlotResultItem> plot(
        new PlotResultItem(nullptr, QStringLiteral("plain"), makeSharedChart(chart)));
    stack.addResultItem(plot);
    QWidget *page = stack.widget(plot->universallyUniqueIdentifier());
    QVERIFY(page);
    auto *view = page->findChild<QChartView *>();
    QVERIFY(view);
    PaintCounter counter;
    view->viewport()->installEventFilter(&counter);
    stack.setCurrentWidget(plot->universallyUniqueIdentifier());
    // Long past the first showing's last paint.
    QTest::qWait(1000);
    QVERIFY(counter.paints > 0);
    QCOMPARE(PlotCheck::firstShowingPaints, counter.paints);
    stack.removeWidget(plot->universallyUniqueIdentifier());
}

void TestPlotCheck::missingProbeIsNamed_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("said");
    QTest::newRow("missing") << false << "is missing";
    // A probe copied without its run bit is there, and the line says so.
    QTest::newRow("without its run bit") << true << "is not executable";
}

void TestPlotCheck::missingProbeIsNamed()
{
    QFETCH(bool, present);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString probe = dir.filePath(QLatin1String(PlotCheck::probeName));
    if (present) {
        QVERIFY(writeFile(probe, "#!/bin/sh\necho accepted\n"));
        QVERIFY(QFile::setPermissions(probe, QFile::ReadOwner | QFile::WriteOwner));
    }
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
            + " " + said));
    QVERIFY(run.resultItems.isEmpty());
}

void TestPlotCheck::probeFailuresEndWithALine_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("reason");
    const QString slow = QStringLiteral("the chart takes more than %1 times as long as a plain "
                                        "chart to lay out, draw and close")
                             .arg(PlotCheck::limits().timesReference);
    // Each in place of the probe, which always answers: the opener's lines for what a probe can
    // run into, written by hand.
    QTest::newRow("hangs past the deadline")
        << "exec sleep 600" << QStringLiteral("the chart's check took more than 2 s");
    QTest::newRow("exits with 3") << "cat >/dev/null; exit 3"
                                  << QStringLiteral("the layout ended with exit code 3");
    // A signal it did not say was its limit is named, whenever it came.
    QTest::newRow("killed before its limits")
        << "cat >/dev/null; kill -9 $$" << QStringLiteral("the layout ended with signal 9 (Killed)");
    QTest::newRow("killed after its limits were set")
        << "cat >/dev/null; echo 'limits 1.240 2048 0'; kill -9 $$"
        << QStringLiteral("the layout ended with signal 9 (Killed)");
    QTest::newRow("terminated")
        << "cat >/dev/null; echo 'limits 1.240 2048 0'; kill -s TERM $$"
        << QStringLiteral("the layout ended with signal 15 (Terminated)");
    QTest::newRow("crashed with no allocation failed")
        << "cat >/dev/null; echo 'limits 1.240 2048 0'; kill -s SEGV $$"
        << QStringLiteral("the layout ended with signal 11 (Segmentation fault)");
    QTest::newRow("reached its processor time")
        << "cat >/dev/null; echo 'limits 1.240 2048 0'; echo cpu; kill -s XCPU $$"
        << slow + " (1.2 s here)";
    QTest::newRow("crashed after an allocation failed")
        << "cat >/dev/null; echo 'limits 1.000 1536 0'; echo memory; kill -s SEGV $$"
        << QStringLiteral("the chart needs more than %1 to lay out").arg(askedSpaceText());
    QTest::newRow("another file's digest")
        << "cat >/dev/null; echo 'accepted " + QString(64, QLatin1Char('0')) + "'"
        << QStringLiteral("the file changed while its chart was checked");
    // Out of memory or processor time before its limits: it ran out as it started, whatever
    // the chart (PROBE is its path).
    QTest::newRow("ran out of memory as it started")
        << "cat >/dev/null; echo memory; kill -s ABRT $$"
        << QStringLiteral("the chart cannot be checked: PROBE ran out of memory as it started, "
                          "within the %1 of address space it may take")
               .arg(askedSpaceText());
    QTest::newRow("ran out of processor time as it started")
        << "cat >/dev/null; echo cpu; kill -s XCPU $$"
        << QStringLiteral("the chart cannot be checked: PROBE ran out of processor time as it "
                          "started");
    QTest::newRow("its libraries did not load")
        << "cat >/dev/null; exit 127"
        << QStringLiteral("the chart cannot be checked: PROBE could not load its libraries (exit "
                          "code 127)");
    QTest::newRow("inherited address space runs out")
        << "cat >/dev/null; echo 'limits 1.000 1536 1'; echo memory"
        << QStringLiteral("the chart needs more than 1536 MiB to lay out, the address space this "
                          "session allows (ulimit -v; charts may take %1)")
               .arg(askedSpaceText());
}

void TestPlotCheck::probeFailuresEndWithALine()
{
    QFETCH(QString, script);
    QFETCH(QString, reason);
    if (PlotCheck::underSanitizer && reason.contains("address space"))
        QSKIP("a sanitizer tree sets no address-space limit");
    QTemporaryDir dir;
    const StandInProbe standIn(dir.filePath(QStringLiteral("probe.sh")), script);
    QVERIFY(standIn.written());
    reason.replace(QStringLiteral("PROBE"), quoted(dir.filePath(QStringLiteral("probe.sh"))));
    const QString path = dir.filePath(QStringLiteral("p.plot"));
    QVERIFY(writeFile(path, titled(QStringLiteral("T"))));
    PlotCheck::Limits limits = PlotCheck::limits();
    limits.wallSeconds = 2;
    const LimitsScope scope(limits);
    QString pathToFile = path;
    const RecordedRun run = runRecorded(new OpenPlotWorkerClass(nullptr, &pathToFile), {}, true);
    QVERIFY(run.finished);
    QCOMPARE(run.linesOfType(LogListModel::Error),
        QStringList("plot file " + quoted(path) + ": " + reason));
    QVERIFY(run.resultItems.isEmpty());
}

void TestPlotCheck::loadedWallClockKeepsTheVerdict_data()
{
    QTest::addColumn<QString>("wallPerCpu");
    QTest::addColumn<int>("waitSeconds");
    QTest::addColumn<bool>("accepted");
    // In place of the probe, on a deadline of 2 s: one that answers at once, and one whose
    // reference took ten times its processor time on the wall clock (a loaded machine) and
    // whose chart then takes 3 s of it, within 10 x 2 s. One that waits on a quiet machine is
    // still ended.
    QTest::newRow("quiet, answers at once") << "1.000" << 0 << true;
    QTest::newRow("loaded, answers after 3 s") << "10.000" << 3 << true;
    QTest::newRow("quiet, waits") << "1.000" << 600 << false;
}

void TestPlotCheck::loadedWallClockKeepsTheVerdict()
{
    QFETCH(QString, wallPerCpu);
    QFETCH(int, waitSeconds);
    QFETCH(bool, accepted);
    const QByteArray plot = titled(QStringLiteral("T"));
    QTemporaryDir dir;
    // A sleep that is ended goes with the script, so that it holds no output of the test's.
    const StandInProbe standIn(dir.filePath(QStringLiteral("probe.sh")),
        QStringLiteral("cat >/dev/null; echo 'limits 1.000 2048 0 %1'; %2echo 'accepted %3'")
            .arg(wallPerCpu)
            .arg(waitSeconds == 0 ? QString()
                    : accepted    ? QStringLiteral("sleep %1; ").arg(waitSeconds)
                                  : QStringLiteral("exec sleep %1; ").arg(waitSeconds))
            .arg(QString::fromLatin1(PlotCheck::digestOf(plot))));
    QVERIFY(standIn.written());
    PlotCheck::Limits limits = PlotCheck::limits();
    limits.wallSeconds = 2;
    const LimitsScope scope(limits);
    const PlotCheck::Verdict verdict
        = PlotCheck::run(plot, QStringLiteral("p.plot"), PlotCheck::Page(QSize(1200, 800)));
    QCOMPARE(verdict.accepted, accepted);
    if (!accepted)
        QCOMPARE(verdict.line, QStringLiteral("plot file \"p.plot\": the chart's check took more than 2 s"));
}

void TestPlotCheck::loadStretchIsCapped()
{
    // In place of the probe: a reference that took a thousand times its processor time on the
    // wall clock, then a wait of a minute in steps of a second (so that nothing of it outlives
    // the script for long) before an answer. The deadline of 1 s stretches twenty times at
    // most: the check ends it at 20 s with its line, not after the minute with the answer.
    const QByteArray plot = titled(QStringLiteral("T"));
    QTemporaryDir dir;
    const StandInProbe standIn(dir.filePath(QStringLiteral("probe.sh")),
        QStringLiteral("cat >/dev/null; echo 'limits 1.000 2048 0 1000.000'\n"
                       "i=0; while [ $i -lt 60 ]; do sleep 1; i=$((i + 1)); done\n"
                       "echo 'accepted %1'")
            .arg(QString::fromLatin1(PlotCheck::digestOf(plot))));
    QVERIFY(standIn.written());
    PlotCheck::Limits limits = PlotCheck::limits();
    limits.wallSeconds = 1;
    const LimitsScope scope(limits);
    const PlotCheck::Verdict verdict
        = PlotCheck::run(plot, QStringLiteral("p.plot"), PlotCheck::Page(QSize(1200, 800)));
    QVERIFY(!verdict.accepted);
    QCOMPARE(verdict.line,
        QStringLiteral("plot file \"p.plot\": the chart's check took more than %1 s")
            .arg(qRound(PlotCheck::largestWallStretch)));
}

void TestPlotCheck::probeOnABusyCoreReportsItsLoad()
{
    // The probe and a busy loop share one core: the probe gets about half of its wall clock,
    // and its reference's wall time over its processor time says so.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    QCOMPARE(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int cpu = 0;
    while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &allowed))
        ++cpu;
    QVERIFY(cpu < CPU_SETSIZE);
    PinnedProcess busy(cpu);
    busy.start(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"), QStringLiteral("while :; do :; done") });
    QVERIFY(busy.waitForStarted(HangGuard::ms));
    const auto stopBusy = qScopeGuard([&busy] {
        busy.kill();
        busy.waitForFinished(HangGuard::ms);
    });
    const QByteArray plot = titled(QStringLiteral("T"));
    const PlotCheck::Limits limits = PlotCheck::limits();
    PinnedProcess probe(cpu);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(environment);
    probe.start(PlotCheck::probePath(),
        PlotCheck::probeArguments({ QStringLiteral("p.plot") }, { plot.size() },
            PlotCheck::Page(QSize(1200, 800)), limits));
    QVERIFY(probe.waitForStarted(HangGuard::ms));
    probe.write(plot);
    probe.closeWriteChannel();
    // Against a hang only.
    QVERIFY(probe.waitForFinished(HangGuard::childMs));
    const QList<QByteArray> lines = probe.readAllStandardOutput().split('\n');
    const QList<QByteArray> words = lines.value(0).split(' ');
    QCOMPARE(words.size(), 5);
    QCOMPARE(words.at(0), QByteArray("limits"));
    bool ok = false;
    const double wallPerCpu = words.at(4).toDouble(&ok);
    QVERIFY(ok);
    qInfo("the reference took %.2f times its processor time on the wall clock", wallPerCpu);
    QVERIFY2(wallPerCpu >= 1.5, lines.value(0).constData());
    QVERIFY2(lines.value(1).startsWith("accepted "), lines.value(1).constData());
}

void TestPlotCheck::chartAfterOneThatEndsTheProbeIsCheckedAgain()
{
    // In place of the probe: handed two charts, it reaches its processor time on the first;
    // handed one, it accepts it.
    const QByteArray first = titled(QStringLiteral("first"));
    const QByteArray second = titled(QStringLiteral("second"));
    QTemporaryDir dir;
    const StandInProbe standIn(dir.filePath(QStringLiteral("probe.sh")),
        QStringLiteral("case \"$*\" in\n"
                       "*' --sizes '*,*) cat >/dev/null; echo 'limits 1.000 2048 0'; echo cpu; "
                       "kill -s XCPU $$ ;;\n"
                       "*) echo 'limits 1.000 2048 0'; "
                       "echo \"accepted $(sha256sum | cut -d ' ' -f 1)\" ;;\n"
                       "esac"));
    QVERIFY(standIn.written());
    const QVector<PlotCheck::Verdict> verdicts
        = PlotCheck::run(QVector<QByteArray> { first, second },
            { QStringLiteral("first.plot"), QStringLiteral("second.plot") },
            PlotCheck::Page(QSize(1200, 800)));
    QCOMPARE(verdicts.size(), 2);
    QVERIFY(!verdicts.at(0).accepted);
    QCOMPARE(verdicts.at(0).line,
        QStringLiteral("plot file \"first.plot\": the chart takes more than %1 times as long as "
                       "a plain chart to lay out, draw and close (1.0 s here)")
            .arg(PlotCheck::limits().timesReference));
    QVERIFY2(verdicts.at(1).accepted, qPrintable(verdicts.at(1).line));
    QCOMPARE(verdicts.at(1).digest, PlotCheck::digestOf(second));
}

void TestPlotCheck::eachChartOfAStartHasItsOwnLimit()
{
    // Ten copies of the probe's reference chart in one start, under six times it. Each copy costs
    // one to two and a half times the reference, which is measured without the later
    // layouts a chart goes through: each is within its own limit, the ten together are not.
    PlotCheck::Limits limits = PlotCheck::limits();
    limits.timesReference = 6.0;
    const LimitsScope scope(limits);
    const QVector<QByteArray> charts(10, PlotCheck::referencePlot());
    QStringList names;
    for (int chart = 1; chart <= charts.size(); ++chart)
        names.append(QString::number(chart) + QStringLiteral(".plot"));
    const QVector<PlotCheck::Verdict> verdicts
        = PlotCheck::run(charts, names, PlotCheck::Page(QSize(1200, 800)));
    QCOMPARE(verdicts.size(), charts.size());
    for (const PlotCheck::Verdict &verdict : verdicts)
        QVERIFY2(verdict.accepted, qPrintable(verdict.line));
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
    // With room for a measurement's spread: a close that walks the markers once per marker
    // costs many times the open.
    QVERIFY2(closeSeconds <= 3 * openSeconds,
        qPrintable(QString("open %1 s, close %2 s").arg(openSeconds).arg(closeSeconds)));
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QByteArray room = qgetenv(roomLeftVariable);
    if (!room.isEmpty())
        return checkWithRoomLeft(rlim_t(room.toULongLong()), application.arguments().value(1));
    const QByteArray limit = qgetenv(inheritedLimitVariable);
    if (!limit.isEmpty())
        return checkUnderInheritedLimit(rlim_t(limit.toULongLong()),
            application.arguments().value(1) == "dashes", application.arguments().value(2) == "soft");
    application.setAttribute(Qt::AA_Use96Dpi, true);
    TestPlotCheck test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_plotcheck.moc"
