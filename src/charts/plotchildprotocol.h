#ifndef PLOTCHILDPROTOCOL_H
#define PLOTCHILDPROTOCOL_H

#include <QByteArray>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// A sanitizer's allocator reserves terabytes of address space up front, so no limit of it holds
// there, it puts allocators of its own in place, and it does the same work several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVALA_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CORVALA_UNDER_SANITIZER 1
#else
#define CORVALA_UNDER_SANITIZER 0
#endif
#else
#define CORVALA_UNDER_SANITIZER 0
#endif

// The window and its child, corvala-plotcheck, talk over the child's command line, its standard
// input and its standard output; only another process survives a crash inside Qt and keeps the
// window free while Qt spends seconds on a chart. The child has two modes.
//
// Check mode (PlotCheck): the window asks whether its chart may be shown.
//   corvala-plotcheck --times-reference <n> --address-space-mib <MiB> [--headroom-mib <MiB>]
//       --wall-seconds <s> --page <w>x<h> --pixel-ratio <r> --paints <n>
//       --sizes <bytes>,<bytes>,... -- <name> ...
//   Standard input: the plot files one after another, of the sizes given; a name for each.
//   Answers, one line each, one answer a chart in their order:
//     limits <cpu seconds> <address-space MiB> <inherited 0|1> <wall seconds per cpu second>
//         first, once the reference chart was measured: what each chart may take, and how much
//         longer than its processor time the reference took on the wall clock (the load)
//     accepted <sha-256 of its bytes>
//     refused, then the reason on the next line (empty for a damaged record)
//     memory                               an allocation failed under the address-space limit
//     cpu                                  the chart reached its processor time
//   After "memory" or "cpu" the child ends; the charts after it are left unanswered. Either one
//   before the limits line is the child's own: it ran out as it started or measured the reference.
//   With --headroom-mib <MiB>, once started and measured it holds to what it has and that much more
//   (the window's headroom under a session's limit), and the limits line gives that room.
//
// Export mode (PlotExportProcess): the window has the child draw its chart into a file.
//   corvala-plotcheck --export --logical <x>,<y>,<w>,<h> --pixels <w>x<h> --millimeters <w>x<h>
//       --dpi <n> --format <png|jpg|...|pdf> --quality <q> --cpu-seconds <s>
//       --address-space-mib <MiB> --record-bytes <n> --title <text> --polar <0|1>
//       --output <file written aside>
//   Standard input: the chart's plot record of the size given.
//   Answers: "drawing <cpu seconds> <address-space MiB>" once laid out, then "written <cpu
//   seconds> <peak address-space MiB>", or "refused" and the reason on the next line, or
//   "memory" or "cpu" as in check mode.
//
// Exit codes of both modes: 0 with an answer, 2 for arguments it does not take, 3 when it could
// not set its limits; in check mode 4 when its own reference chart was refused.
namespace PlotChildProtocol {

inline constexpr bool underSanitizer = CORVALA_UNDER_SANITIZER != 0;
inline constexpr int sanitizerSlowdown = underSanitizer ? 5 : 1;

// The file name of the child, beside the program's own executable.
inline constexpr char probeName[] = "corvala-plotcheck";
// The first argument that puts the child in export mode.
inline constexpr char exportModeArgument[] = "--export";

// The answers both modes give alone on a line.
inline constexpr char memoryAnswer[] = "memory\n";
inline constexpr char processorTimeAnswer[] = "cpu\n";
// "refused", then the reason on one line.
QByteArray refusedAnswer(const QString &reason);

// The child's side.

// A failed allocation, noted by the child's allocator; read by its answers.
void noteFailedAllocation();
bool allocationFailed();
// No core file, processor time (SIGXCPU there, SIGKILL a second later) and address space (0 sets
// none, nor does a sanitizer tree), the latter never above the limit the child inherited: the
// soft one holds as well as the hard one. setMiB is what was set, inherited whether the inherited
// limit was the lower. false when a limit could not be set.
bool limitProcess(int cpuSeconds, qint64 addressSpaceMiB, qint64 *setMiB, bool *inherited);
// Lowers the address space to what the child holds now and that much more: what a chart may add
// to a child that has started. Never above the limit set already; setMiB is the room it got.
bool limitGrowth(qint64 roomMiB, qint64 *setMiB);
// Says "cpu" when the processor time runs out and "memory" when the child crashes after an
// allocation failed, then ends as the signal would have.
void answerOnSignals();
// A record may make Qt warn once per object; the answer is all the child says.
void silenceMessages();
// Writes all of it to standard output, again after an interruption; safe in a signal handler.
void writeOut(const char *bytes, size_t size);
void writeOut(const QByteArray &bytes);
// Standard input up to its end, or that many bytes; more than most bytes leaves it empty and
// *tooMany set.
QByteArray readStandardInput(qint64 most, bool *tooMany = nullptr);

// The window's side.

// The address space this process may still take under the limit it inherited (the soft one),
// less what it holds already; 0 when no limit is set.
qint64 addressSpaceHeadroomMiB();
// The soft address-space limit this process runs under in MiB; 0 when there is none.
qint64 addressSpaceLimitMiB();
// The address space this process holds, in MiB (either side).
qint64 addressSpaceHeldMiB();

// The probe at that path, or why it cannot be started: empty, "missing" or "not executable".
QString unusable(const QString &probe);

// How a child ended.
enum class ChildEnd { Finished, Stopped, Late };
struct ChildRun
{
    bool started = false;
    ChildEnd end = ChildEnd::Finished;
    // By a signal, and which.
    bool signalled = false;
    int signal = 0;
    int exitCode = 0;
    QByteArray output;
    // The deadline it was held to.
    double wallSeconds = 0.0;
};

// The seconds of wall clock a child may take in all, from what it has said so far.
using WallSeconds = std::function<double(const QByteArray &output)>;

// Starts the child offscreen with the environment given added, writes the input to it and waits
// for it in short steps without an event loop of the caller's, so that a worker thread may call
// it and Stop (a request to interrupt the calling thread) and the wall-clock deadline are seen at
// once; a child stopped or late is killed and reaped. The deadline is wallSeconds, or what
// moreSeconds makes of the child's answers as they come.
ChildRun runChild(const QString &program, const QStringList &arguments, const QByteArray &input,
    int wallSeconds, const QProcessEnvironment &added = QProcessEnvironment(),
    const WallSeconds &moreSeconds = WallSeconds());

// "signal 9 (Killed)".
QString signalText(int signal);

} // namespace PlotChildProtocol

#endif // PLOTCHILDPROTOCOL_H
