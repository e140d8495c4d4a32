#include "childprocess.h"
#include "hangguard.h"
#include "mainwindowmetatypes.h"
#include "plotcheck.h"
#include "plotexportprocess.h"
#include "plotexportrun.h"
#include "savefile.h"
#include "specialfiles.h"
#include "standinprobe.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtCharts/QChart>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <memory>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

QT_CHARTS_USE_NAMESPACE

namespace {

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The pixels of the size a refusal says would fit.
qint64 fittingPixels(const QString &message)
{
    const QRegularExpression fits(QStringLiteral("; (\\d+) x (\\d+) pixels \\(1200 x 1200 mm at "
                                                 "(\\d+) dpi\\) would fit$"));
    const QRegularExpressionMatch match = fits.match(message);
    if (!match.hasMatch())
        return -1;
    return match.captured(1).toLongLong() * match.captured(2).toLongLong();
}

const char softLimitVariable[] = "CORVALA_TEST_EXPORT_SOFT_ADDRESS_SPACE";
// Set in the child that a test kills while its probe writes: the file it exports.
const char killedVariable[] = "CORVALA_TEST_EXPORT_KILLED";

// 300 x 300 mm at 300 dpi: 3543 x 3543 pixels, 38 MB of BMP, written row by row.
[[noreturn]] void exportUntilKilled(const QString &path)
{
    std::unique_ptr<QChart> chart(lineChart(QStringLiteral("Poster")));
    const Outcome outcome = exportChart(chart.get(), path, 300, 300, 300);
    sayAndExit(outcome.error ? outcome.message.toUtf8() : QByteArray("written"));
}

// Whether files without a name can be made in the folder, as a save file makes them where it can.
bool makesUnnamedFiles(const QString &folder)
{
    const int descriptor
        = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

// Whether the process has ended, a zombie included: its files are closed.
bool hasEnded(pid_t process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const QByteArray state = line.mid(line.lastIndexOf(')') + 2, 1);
    return state.isEmpty() || state == "Z" || state == "X";
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The child's side: a soft address-space limit of that many bytes over the hard one it inherited,
// as ulimit -S -v sets it; says the limits of an export of that many pixels.
[[noreturn]] void sayLimitsUnderSoftLimit(rlim_t bytes, double pixels)
{
    rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) != 0)
        _exit(3);
    limit.rlim_cur = bytes;
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        _exit(3);
    const PlotExportProcess::Limits limits = PlotExportProcess::limitsFor(pixels);
    sayAndExit(QByteArray::number(limits.cpuSeconds) + ' ' + QByteArray::number(limits.wallSeconds)
        + ' ' + QByteArray::number(limits.addressSpaceMiB) + ' '
        + (limits.inherited ? "inherited" : "own"));
}

} // namespace

// An export is drawn in a process of its own: one over that process's limits is refused with a
// line and leaves the program, and any file already there, as they were.
class TestPlotExportProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void limitsGrowWithThePixels_data();
    void limitsGrowWithThePixels();
    void overItsLimits_data();
    void overItsLimits();
    void exportOverAFileKeepsItsMode_data();
    void exportOverAFileKeepsItsMode();
    void stopEndsTheExport();
    void failureLineSaysItsCause_data();
    void failureLineSaysItsCause();
    void exportOntoALinkWritesItsTarget_data();
    void exportOntoALinkWritesItsTarget();
    void exportOntoALinkKeepsWhatItNames_data();
    void exportOntoALinkKeepsWhatItNames();
    void exportWritesItsTargetAlone_data();
    void exportWritesItsTargetAlone();
    void killedWindowLeavesNothing();
};

void TestPlotExportProcess::initTestCase()
{
    registerMainWindowMetaTypes();
}

void TestPlotExportProcess::cleanup()
{
    PlotExportProcess::setCosts(PlotExportProcess::Costs());
}

void TestPlotExportProcess::limitsGrowWithThePixels_data()
{
    QTest::addColumn<double>("pixels");
    QTest::addColumn<qint64>("softLimitMiB"); // 0: in this process, under no limit of its own
    QTest::addColumn<int>("cpuSeconds");
    QTest::addColumn<int>("wallSeconds");
    QTest::addColumn<qint64>("addressSpaceMiB");
    QTest::addColumn<bool>("inherited");
    // By hand from the default costs: processor 10 s + 1 s a megapixel, the wall three times
    // that and at least 60 s, address space 2048 MiB + ceil(8 bytes a pixel / 2^20).
    QTest::newRow("PDF page") << 0.0 << qint64(0) << 10 << 60 << qint64(2048) << false;
    // 8e6 / 2^20 = 7.63 MiB.
    QTest::newRow("1 megapixel") << 1e6 << qint64(0) << 11 << 60 << qint64(2056) << false;
    // 2e8 / 2^20 = 190.7 MiB.
    QTest::newRow("25 megapixels") << 25e6 << qint64(0) << 35 << 105 << qint64(2239) << false;
    // 1.6e9 / 2^20 = 1525.9 MiB.
    QTest::newRow("200 megapixels") << 200e6 << qint64(0) << 210 << 630 << qint64(3574) << false;
    // In a child under a soft limit alone (ulimit -S -v), below the 2056 MiB asked for: the
    // export takes no more, though no hard limit would keep it from raising the soft one.
    QTest::newRow("1 megapixel, a soft limit of 1536 MiB and no hard one")
        << 1e6 << qint64(1536) << 11 << 60 << qint64(1536) << true;
}

void TestPlotExportProcess::limitsGrowWithThePixels()
{
    QFETCH(double, pixels);
    QFETCH(qint64, softLimitMiB);
    QFETCH(int, cpuSeconds);
    QFETCH(int, wallSeconds);
    QFETCH(qint64, addressSpaceMiB);
    QFETCH(bool, inherited);
    rlimit cpu {};
    rlimit space {};
    if (getrlimit(RLIMIT_CPU, &cpu) != 0 || cpu.rlim_max != RLIM_INFINITY
        || getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_max != RLIM_INFINITY)
        QSKIP("the limits of this run are lowered to those it inherited");
    PlotExportProcess::Limits limits;
    if (softLimitMiB == 0) {
        if (space.rlim_cur != RLIM_INFINITY)
            QSKIP("the address space of this run is lowered to what it inherited");
        limits = PlotExportProcess::limitsFor(pixels);
    } else {
        if (PlotCheck::underSanitizer)
            QSKIP("a sanitizer's allocator leaves no address-space limit to test with");
        const QString said = runChildWithin(softLimitVariable, rlim_t(softLimitMiB) << 20,
            { QString::number(pixels, 'g', 17) }, HangGuard::childMs / 1000);
        const QStringList words = said.split(QLatin1Char(' '));
        QVERIFY2(words.size() == 4, qPrintable(said));
        limits.cpuSeconds = words.at(0).toInt();
        limits.wallSeconds = words.at(1).toInt();
        limits.addressSpaceMiB = words.at(2).toLongLong();
        limits.inherited = words.at(3) == QLatin1String("inherited");
    }
    // A sanitizer's slowdown scales the processor time, and no address space is limited there.
    const int slowdown = int(PlotCheck::sanitizerSlowdown);
    QCOMPARE(limits.cpuSeconds, cpuSeconds * slowdown);
    QCOMPARE(limits.wallSeconds, slowdown == 1 ? wallSeconds : 3 * cpuSeconds * slowdown);
    QCOMPARE(limits.addressSpaceMiB, PlotCheck::underSanitizer ? 0 : addressSpaceMiB);
    QCOMPARE(limits.inherited, inherited);
}

void TestPlotExportProcess::overItsLimits_data()
{
    QTest::addColumn<bool>("memory");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("reason");
    // 1200 mm / 25.4 * 300 = 14173.2 pixels a side: 200.9 megapixels, 803 MB as ARGB32.
    const QString asked
        = QStringLiteral("an image of 14173 x 14173 pixels (1200 x 1200 mm at 300 dpi)");
    // One second for Qt's start and all the drawing and encoding.
    const QString slow = asked
        + QStringLiteral(" takes more than %1 s of processor time to draw")
              .arg(PlotCheck::sanitizerSlowdown);
    // 512 MiB and 1 byte a pixel: 512 + ceil(14173^2 / 2^20) = 512 + 192 = 704 MiB, less than
    // the image alone.
    const QString large
        = asked + QStringLiteral(" needs more than 704 MiB of address space to draw");
    QTest::newRow("time, new file") << false << false << slow;
    QTest::newRow("time, existing file") << false << true << slow;
    QTest::newRow("memory, new file") << true << false << large;
    QTest::newRow("memory, existing file") << true << true << large;
}

void TestPlotExportProcess::overItsLimits()
{
    QFETCH(bool, memory);
    QFETCH(bool, existing);
    QFETCH(QString, reason);
    if (memory && PlotCheck::underSanitizer)
        QSKIP("a sanitizer's shadow memory leaves no address-space limit to test with");
    PlotExportProcess::Costs costs;
    if (memory) {
        costs.startMiB = 512;
        costs.bytesPerPixel = 1.0;
    } else {
        costs.startSeconds = 1.0;
        costs.secondsPerMegapixel = 0.0;
    }
    PlotExportProcess::setCosts(costs);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("poster.png"));
    const QByteArray old("an earlier export");
    if (existing)
        QVERIFY(writeFile(path, old));
    std::unique_ptr<QChart> chart(lineChart(QStringLiteral("Poster")));
    const Outcome outcome = exportChart(chart.get(), path, 1200, 1200, 300);
    QVERIFY(outcome.error);
    QVERIFY2(outcome.message.startsWith(failure(path, reason) + QStringLiteral("; ")),
        qPrintable(outcome.message));
    const qint64 fits = fittingPixels(outcome.message);
    QVERIFY2(fits > 0 && fits < qint64(14173) * 14173, qPrintable(outcome.message));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
        existing ? QStringList(QStringLiteral("poster.png")) : QStringList());
    if (existing)
        QCOMPARE(contentsOf(path), old);

    // The program goes on, and the next export within the limits is written.
    PlotExportProcess::setCosts(PlotExportProcess::Costs());
    const Outcome next = exportChart(chart.get(), path, 100, 80, 100);
    QVERIFY2(!next.error, qPrintable(next.message));
    // 100 mm / 25.4 * 100 = 393.7, 80 mm -> 315.0.
    QCOMPARE(QImage(path).size(), QSize(394, 315));
}

void TestPlotExportProcess::exportOverAFileKeepsItsMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("0640") << 0640;
    QTest::newRow("0600") << 0600;
}

// The export is written aside and put in place of the file: the figure keeps who may read it.
void TestPlotExportProcess::exportOverAFileKeepsItsMode()
{
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("figure.png"));
    QVERIFY(writeFile(path, "an earlier export"));
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
    std::unique_ptr<QChart> chart(lineChart(QStringLiteral("Figure")));
    const Outcome outcome = exportChart(chart.get(), path, 100, 80, 100);
    QVERIFY2(!outcome.error, qPrintable(outcome.message));
    QCOMPARE(QImage(path).size(), QSize(394, 315));
    struct stat written {};
    QCOMPARE(::stat(name.constData(), &written), 0);
    QCOMPARE(QString::number(written.st_mode & 07777, 8), QString::number(mode, 8));
}

void TestPlotExportProcess::exportOntoALinkKeepsWhatItNames_data()
{
    QTest::addColumn<QString>("made");
    // Made where the run may (mknod), else skipped.
    QTest::newRow("a device") << "device";
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a loop of links") << "loop";
}

// A link to something that is not a regular file stays a link to it: a device gets the picture
// in place, anything else is refused before anything is drawn.
void TestPlotExportProcess::exportOntoALinkKeepsWhatItNames()
{
    QFETCH(QString, made);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("nodes")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shown")));
    const QString node = dir.filePath(QStringLiteral("nodes/node"));
    const QString link = dir.filePath(QStringLiteral("shown/figure.png"));
    const QString other = dir.filePath(QStringLiteral("shown/other.png"));
    mode_t kind = S_IFLNK;
    if (made == QLatin1String("loop")) {
        QVERIFY(SpecialFiles::makeLink(QStringLiteral("other.png"), link));
        QVERIFY(SpecialFiles::makeLink(QStringLiteral("figure.png"), other));
    } else {
        if (made == QLatin1String("device") && !SpecialFiles::makeMemoryDevice(node, 3))
            QSKIP(SpecialFiles::noDeviceNode);
        kind = made == QLatin1String("device")
            ? S_IFCHR
            : (::mkfifo(QFile::encodeName(node).constData(), 0666) == 0 ? S_IFIFO : 0);
        QVERIFY(kind != 0);
        QVERIFY(SpecialFiles::makeLink(QStringLiteral("../nodes/node"), link));
    }
    std::unique_ptr<QChart> chart(lineChart(QStringLiteral("Figure")));
    const Outcome outcome = exportChart(chart.get(), link, 100, 80, 100);
    if (kind == S_IFCHR) {
        QVERIFY2(!outcome.error, qPrintable(outcome.message));
    } else {
        QVERIFY(outcome.error);
        // The system's reason for ELOOP, or what the link names.
        QCOMPARE(outcome.message,
            failure(link,
                kind == S_IFLNK ? QStringLiteral("Too many levels of symbolic links")
                                : "it links to \"" + QFileInfo(node).canonicalFilePath()
                        + "\", a FIFO, not a regular file or a character device"));
    }
    QCOMPARE(SpecialFiles::kindAt(link), mode_t(S_IFLNK));
    const QDir::Filters everything
        = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    if (kind == S_IFLNK) {
        QCOMPARE(SpecialFiles::kindAt(other), mode_t(S_IFLNK));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("shown"))).entryList(everything),
            QStringList({ QStringLiteral("figure.png"), QStringLiteral("other.png") }));
    } else {
        QCOMPARE(SpecialFiles::kindAt(node), kind);
        QCOMPARE(QDir(dir.filePath(QStringLiteral("nodes"))).entryList(everything),
            QStringList(QStringLiteral("node")));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("shown"))).entryList(everything),
            QStringList(QStringLiteral("figure.png")));
    }
}

// Stop, as the progress panel asks it of the worker thread, ends the probe and writes nothing.
void TestPlotExportProcess::stopEndsTheExport()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("poster.bmp"));
    std::unique_ptr<QChart> chart(lineChart(QStringLiteral("Poster")));
    Outcome outcome;
    QElapsedTimer clock;
    whileTheProbeDraws(
        dir.path(),
        [&] {
            // 1200 x 1200 mm at 300 dpi, as above: seconds of drawing and writing.
            ExportPlotToFile exporter(
                nullptr, chart.get(), path, 1200, 1200, 300, &outcome.error, &outcome.message);
        },
        [&](QThread *thread) {
            clock.start();
            thread->requestInterruption();
        });
    QVERIFY(outcome.error);
    QCOMPARE(outcome.message, failure(path, QStringLiteral("the export was stopped")));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void TestPlotExportProcess::failureLineSaysItsCause_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("runnable");
    QTest::addColumn<QString>("reason");
    // The export below: 100 x 80 mm at 100 dpi is 393.7 x 315.0, 394 x 315 pixels.
    const QString asked
        = QStringLiteral("an image of 394 x 315 pixels (100 x 80 mm at 100 dpi)");
    // The default costs: 10 s and 1 s a megapixel, ceil(10 + 0.124110) = 11 s; 2048 MiB and 8
    // bytes a pixel, 2048 + ceil(992880 / 2^20) = 2049 MiB.
    const int seconds = int(std::ceil((10.0 + 394.0 * 315.0 * 1e-6) * PlotCheck::sanitizerSlowdown));
    // A lower limit this run inherited (ulimit -v, soft or hard) is the export's, and its line says
    // it is all the program may take.
    rlimit space {};
    const qint64 inheritedMiB = getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY
        ? qint64(space.rlim_cur >> 20)
        : 0;
    const QString memory = inheritedMiB > 0 && inheritedMiB < 2049
        ? QStringLiteral(" needs more than %1 MiB of address space to draw, all this program may "
                         "take")
              .arg(inheritedMiB)
        : QStringLiteral(" needs more than 2049 MiB of address space to draw");
    // Each in place of the probe: a limit is named only when the probe said it reached it.
    QTest::newRow("killed") << "cat >/dev/null; kill -9 $$" << true
                            << QStringLiteral("the export ended with signal 9 (Killed)");
    QTest::newRow("killed while drawing")
        << "cat >/dev/null; echo 'drawing 0.500 100'; kill -9 $$" << true
        << QStringLiteral("the export ended with signal 9 (Killed)");
    QTest::newRow("crashed with nothing said")
        << "cat >/dev/null; echo 'drawing 0.500 100'; kill -s SEGV $$" << true
        << QStringLiteral("the export ended with signal 11 (Segmentation fault)");
    QTest::newRow("reached its processor time")
        << "cat >/dev/null; echo 'drawing 0.500 100'; echo cpu; kill -s XCPU $$" << true
        << asked + QStringLiteral(" takes more than %1 s of processor time to draw").arg(seconds);
    QTest::newRow("crashed after an allocation failed")
        << "cat >/dev/null; echo 'drawing 0.500 100'; echo memory; kill -s SEGV $$" << true
        << asked + memory;
    QTest::newRow("without its run bit") << "echo written" << false << QString();
}

void TestPlotExportProcess::failureLineSaysItsCause()
{
    QFETCH(QString, script);
    QFETCH(bool, runnable);
    QFETCH(QString, reason);
    if (PlotCheck::underSanitizer && reason.contains("address space"))
        QSKIP("a sanitizer tree sets no address-space limit");
    QTemporaryDir dir;
    const QString probe = dir.filePath(QStringLiteral("probe.sh"));
    const StandInProbe standIn(probe, script, runnable);
    QVERIFY(standIn.written());
    if (!runnable)
        reason = "the chart cannot be drawn: \"" + probe + "\" is not executable";
    const QString path = dir.filePath(QStringLiteral("out/plot.png"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
    std::unique_ptr<QChart> chart(lineChart(QStringLiteral("Plot")));
    const Outcome outcome = exportChart(chart.get(), path, 100, 80, 100);
    QVERIFY(outcome.error);
    // A limit's line goes on with the size that would fit.
    const QString line = failure(path, reason);
    QVERIFY2(outcome.message == line || outcome.message.startsWith(line + QStringLiteral("; ")),
        qPrintable(outcome.message));
    if (!reason.contains(QLatin1String(" to draw")))
        QCOMPARE(outcome.message, line);
    QCOMPARE(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files), QStringList());
}

void TestPlotExportProcess::exportOntoALinkWritesItsTarget_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("onto an existing file") << true;
    QTest::newRow("onto a file not yet there") << false;
}

// The link stays, the file it names gets the picture, and nothing else is left in either folder.
void TestPlotExportProcess::exportOntoALinkWritesItsTarget()
{
    QFETCH(bool, targetExists);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("kept")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shown")));
    const QString target = dir.filePath(QStringLiteral("kept/figure.png"));
    const QString link = dir.filePath(QStringLiteral("shown/figure.png"));
    if (targetExists)
        QVERIFY(writeFile(target, "an earlier export"));
    QCOMPARE(::symlink("../kept/figure.png", QFile::encodeName(link).constData()), 0);
    std::unique_ptr<QChart> chart(lineChart(QStringLiteral("Figure")));
    const Outcome outcome = exportChart(chart.get(), link, 100, 80, 100);
    QVERIFY2(!outcome.error, qPrintable(outcome.message));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    // 100 mm / 25.4 * 100 = 393.7, 80 mm -> 315.0.
    QCOMPARE(QImage(target).size(), QSize(394, 315));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("kept"))).entryList(QDir::Files),
        QStringList(QStringLiteral("figure.png")));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("shown"))).entryList(QDir::Files | QDir::System),
        QStringList(QStringLiteral("figure.png")));
}

void TestPlotExportProcess::exportWritesItsTargetAlone_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("users");
    const QStringList users { "fig.png.~ABCDE", "fig.png.~draft", "other.~ABCDE" };
    const QString longest = QString(251, QLatin1Char('x')) + QStringLiteral(".png");
    for (const bool named : { false, true }) {
        const char *aside = named ? "named aside" : "unnamed aside where the file system has one";
        QTest::addRow("beside a user's files, %s", aside) << named << "fig.png" << users;
        QTest::addRow("a name of 255 bytes, %s", aside)
            << named << longest << QStringList { "other.~ABCDE" };
    }
}

// An export makes and then replaces its target and touches nothing else: a user's file is never
// taken for a stale aside, whatever its name, and every name the folder takes is written.
void TestPlotExportProcess::exportWritesItsTargetAlone()
{
    QFETCH(bool, named);
    QFETCH(QString, name);
    QFETCH(QStringList, users);
    QTemporaryDir dir;
    for (const QString &user : users)
        QVERIFY(writeFile(dir.filePath(user), "the user's " + user.toUtf8()));
    SaveFile::unnamedAsides() = !named;
    const auto unnamed = qScopeGuard([] { SaveFile::unnamedAsides() = true; });
    QStringList expected = users + QStringList(name);
    expected.sort();
    const QString path = dir.filePath(name);
    std::unique_ptr<QChart> chart(lineChart(QStringLiteral("Figure")));
    // 100 x 80 mm at 100 dpi: 393.7 x 315.0 pixels; at 50 dpi 196.9 x 157.5.
    for (const QSize &size : { QSize(394, 315), QSize(197, 157) }) {
        const Outcome outcome
            = exportChart(chart.get(), path, 100, 80, size.width() == 394 ? 100 : 50);
        QVERIFY2(!outcome.error, qPrintable(outcome.message));
        QCOMPARE(QImage(path).size(), size);
        QCOMPARE(entriesOf(dir.path()), expected);
        for (const QString &user : users)
            QCOMPARE(contentsOf(dir.filePath(user)), "the user's " + user.toUtf8());
    }
}

// The window killed while its probe writes (a crash, a logout, the OOM killer): the probe goes
// with it, and the file it wrote aside without a name goes with them; the old file stays whole.
void TestPlotExportProcess::killedWindowLeavesNothing()
{
    QTemporaryDir dir;
    if (!makesUnnamedFiles(dir.path()))
        QSKIP("the test's file system makes no unnamed file, the only kind a kill takes along");
    const QString path = dir.filePath(QStringLiteral("poster.bmp"));
    const QByteArray old("an earlier export");
    QVERIFY(writeFile(path, old));

    ChildProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(killedVariable), path);
    window.setProcessEnvironment(environment);
    window.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(window.waitForStarted(HangGuard::childMs));
    const QDeadlineTimer deadline(HangGuard::childMs);
    pid_t probe = 0;
    bool writing = false;
    // A window that ends by itself says why.
    while (!writing && !deadline.hasExpired() && !window.waitForFinished(1)) {
        if (probe == 0)
            probe = childrenOf(pid_t(window.processId())).value(0);
        writing = probe != 0 && bytesHeldIn(probe, dir.path()) > 0;
    }
    // Held stopped, so that it cannot finish before the window goes.
    if (writing)
        ::kill(probe, SIGSTOP);
    QVERIFY2(writing, window.readAllStandardOutput().constData());
    window.kill();
    QVERIFY(window.waitForFinished(HangGuard::childMs));
    // Killed as its window went.
    while (!hasEnded(probe) && !deadline.hasExpired())
        QThread::usleep(1000);
    const bool ended = hasEnded(probe);
    if (!ended)
        ::kill(probe, SIGKILL);
    QVERIFY(ended);
    QCOMPARE(entriesOf(dir.path()), QStringList(QStringLiteral("poster.bmp")));
    QCOMPARE(contentsOf(path), old);
}

int main(int argc, char *argv[])
{
    const QByteArray softLimit = qgetenv(softLimitVariable);
    if (!softLimit.isEmpty())
        sayLimitsUnderSoftLimit(
            rlim_t(softLimit.toULongLong()), argc > 1 ? QByteArray(argv[1]).toDouble() : 0.0);
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    const QByteArray killed = qgetenv(killedVariable);
    if (!killed.isEmpty()) {
        registerMainWindowMetaTypes();
        exportUntilKilled(QFile::decodeName(killed));
    }
    TestPlotExportProcess test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_plotexportprocess.moc"
