#ifndef PLOTCHECK_H
#define PLOTCHECK_H

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include "plotchildprotocol.h"

// A plot file is laid out and drawn once in a process of its own, corvala-plotcheck, under
// limits of processor time and address space, before the window builds its chart: no estimate
// from the records knows what Qt will spend on a chart, and only another process survives a
// crash inside Qt. The file is read once, here, and the probe and the window both get those
// bytes, so nothing swapped in under the path meanwhile is seen by either. Both sides of that
// check live here: the opener's (readFile, run) and the probe's arguments and answers of the
// check mode (PlotChildProtocol describes both modes).
namespace PlotCheck {

// Named here for the opener's callers; the child's side is PlotChildProtocol.
inline constexpr bool underSanitizer = PlotChildProtocol::underSanitizer;
inline constexpr int sanitizerSlowdown = PlotChildProtocol::sanitizerSlowdown;
inline constexpr const char *probeName = PlotChildProtocol::probeName;

struct Limits
{
    // Processor time of the chart's reading, layout, drawing, later layouts (ChartShowing) and
    // close, in times what a plain chart of the program's own (referencePlot) takes to be read,
    // shown once and closed, measured in the same probe run: a machine three times slower, or a
    // busy one, accepts and refuses the same files, and the later layouts, which cost the
    // reference 70 to 80 % of its first showing again, do not raise the limit itself.
    // Chosen by measurement (bench_plotprobe), counting first showings alone: the program's own
    // plots of a whole expression study (57 x 22,283) take up to 40 times the reference (the rank
    // scatter of two variables; the box plot of all samples 10 to 19 times), so they open with
    // room for a measurement's spread and their later layouts; a dashed line of 20,000 points
    // takes hundreds of times.
    double timesReference = 120.0;
    // Processor time of any one step a user takes in the window (the first showing with the
    // reading, a resize, the legend switched, the close), in times the same reference, checked
    // after each step: no step of an accepted chart holds the window for long, however cheap the
    // others. Chosen by measurement (bench_plotprobe): the program's own plots of a whole study
    // take up to 42 times it for their whole run at 1200 x 800, less for any one step; a server
    // core's reference of 35 to 40 ms makes it about 2 s.
    double stepTimesReference = 50.0;
    // Address space of the probe; 0 sets none (the default under a sanitizer). A hard limit the
    // program inherited (ulimit -v) is taken instead when it is lower.
    int addressSpaceMiB = 2048;
    // The address space a chart may add to what the probe holds once it has started and measured
    // the reference; 0 sets none. The opener sets it to what the window has left under a limit
    // of the session's, the growth the window itself could take.
    int headroomMiB = 0;
    // The opener's own deadline on the wall clock, for a probe that waits rather than works,
    // stretched by the wall time the probe's reference took over its processor time (a loaded
    // machine); also the most processor time the probe may take in all.
    int wallSeconds = 30;
};

// How a plot page is first shown: its size, the device pixel ratio it is drawn at, and how many
// times its first showing paints it whole.
inline constexpr int firstShowingPaints = 3;
struct Page
{
    Page() = default;
    // A size alone: at a pixel ratio of 1, painted as often as a first showing paints.
    Page(const QSize &size, double pixelRatio = 1.0, int paints = firstShowingPaints)
        : size(size)
        , pixelRatio(pixelRatio)
        , paints(paints)
    {
    }
    QSize size;
    double pixelRatio = 1.0;
    int paints = firstShowingPaints;
};

// The page the reference is shown at, whatever the chart's page: the limit is this machine's cost
// of a plain chart at the page the layout budget was chosen at, so a larger screen or pixel ratio,
// which costs the reference more, does not raise it.
inline constexpr QSize referencePageSize(1200, 800);

// The limits the opener hands the probe. A test may lower them; set before an open starts.
Limits limits();
void setLimits(const Limits &limits);

// The probe the opener starts: the path set last, else the CORVALA_PLOTCHECK environment
// variable (the test runner points it at the built probe), else corvala-plotcheck in the
// program's own folder.
QString probePath();
void setProbePath(const QString &path);

// The largest page a plot is shown at: the rectangle bounding all screens (and never less than the
// page the layout budget was chosen at) at the largest device pixel ratio of any screen. GUI
// thread.
Page largestPage();
// The same for screens of these geometries and device pixel ratios; the ratio is never below 1.
Page largestPage(const QList<QRect> &geometries, const QList<double> &pixelRatios);

// The plot file of the chart the probe measures the file's chart against: a titled rank scatter
// of 400 points over two titled value axes and a line of 400 more, with its legend, as the plot
// commands build them.
QByteArray referencePlot();

// Above any plot file within the reader's bounds and the layout budget (under 100 MB: a
// character of a label costs at least 22 units of the budget for its two bytes, a point 400 for
// its 16, and titles are at most 1000 of 10,000 characters), and small beside the probe's
// address space.
inline constexpr qint64 largestFileBytes = qint64(128) << 20;

// A plot file read once: opened without blocking (a named pipe would hold the open), a regular
// file by fstat, and no more read of it than the size then found. Any thread.
struct FileBytes
{
    bool read = false;
    QByteArray bytes;
    // The error line when it was not read.
    QString line;
};
FileBytes readFile(const QString &path);

// What the probe found, or why it could not tell.
struct Verdict
{
    bool accepted = false;
    // The error line of a refusal, ready for the log: "plot file "<name>": <reason>".
    QString line;
    // The reason alone, for callers that say whose chart it was in a line of their own.
    QString reason;
    // SHA-256 of the bytes the probe accepted.
    QByteArray digest;
    // Ended on Stop (a request to interrupt the calling thread).
    bool stopped = false;
    // The probe could not be run or gave no answer: the refusal says nothing of the chart.
    bool probeFailed = false;
};

// Hands the probe the bytes of a plot file on its standard input and waits for it without an
// event loop of the caller's, so a worker thread may call it; ends the probe on the wall-clock
// deadline and on a request to interrupt the calling thread (Stop). The name is what the lines
// call the chart (a file's path); the page is that of largestPage. Accepted only when
// the probe accepted exactly these bytes.
Verdict run(const QByteArray &bytes, const QString &name, const Page &page);
// Several charts in one probe run: one start, one reference measured, each chart under its own
// limit and with its own verdict, in order. A chart that ends the probe (its processor time, its
// memory, a crash) has the others after it checked in a probe run of their own.
QVector<Verdict> run(
    const QVector<QByteArray> &charts, const QStringList &names, const Page &page);
// The file read once (readFile) and its bytes checked.
Verdict run(const QString &path, const Page &page);

// "plot file "<name>": <reason>", or for an empty reason (a damaged or incomplete record)
// "could not read file "<name>" -> damaged or incomplete record".
QString refusalLine(const QString &name, const QString &reason);

// The probe's side. Its arguments, and what it reads of them.
QStringList probeArguments(const QStringList &names, const QVector<qint64> &sizes,
    const Page &page, const Limits &limits);
struct ProbeRequest
{
    // The charts' names in lines, and the sizes of their bytes, which come on standard input one
    // after another.
    QStringList names;
    QVector<qint64> sizes;
    Page page;
    Limits limits;
    bool valid = false;
};
ProbeRequest parseProbeArguments(const QStringList &arguments);

// What the probe set for the file's chart once it had measured the reference: the processor
// time it may take, and the address space, lower than asked when an inherited hard limit is.
struct SetLimits
{
    double cpuSeconds = 0.0;
    int addressSpaceMiB = 0;
    bool inherited = false;
    // The reference's wall-clock time over its processor time: how loaded the machine is.
    double wallPerCpu = 1.0;
    bool known = false;
};

// The most the wall-clock deadline stretches for a loaded machine: a probe that waits is still
// ended within this many times the deadline.
inline constexpr double largestWallStretch = 20.0;

// The check mode's own answers; the others are PlotChildProtocol's.
QByteArray limitsAnswer(const SetLimits &set);
QByteArray acceptedAnswer(const QByteArray &digest);

QByteArray digestOf(const QByteArray &bytes);

// The opener's reasons for what the probe ran into; set tells what it set, when it said so.
QString tooSlowReason(const Limits &limits, const SetLimits &set);
// The probe's reason for a step that took longer than the step limit, of these many seconds.
QString slowStepReason(const Limits &limits, double stepSeconds);
QString tooLargeReason(const Limits &limits, const SetLimits &set);

} // namespace PlotCheck

#endif // PLOTCHECK_H
