#ifndef PLOTEXPORTPROCESS_H
#define PLOTEXPORTPROCESS_H

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

// A chart is exported by the probe, corvala-plotcheck, in its export mode: the window hands it the
// chart's plot record on standard input, and the probe reads the chart back, lays it out and draws
// it into a file written aside, under limits of processor time and address space that grow with
// the pixels asked for. Drawing a large image costs seconds to minutes and gigabytes, and Qt's
// raster engine crashes when an allocation fails: only another process keeps the window free and
// alive. The window puts the file in place once the probe says it is whole. Both sides live here;
// PlotChildProtocol gives the mode's arguments and answers.
namespace PlotExportProcess {

// What an export may cost, as a start plus a share per pixel. Tests may change them; set before
// an export starts.
struct Costs
{
    // Processor time for Qt's start, reading the record and laying the chart out (three times
    // what the probe allows a chart the window shows), and for a PDF page, which is drawn as
    // vector commands whatever its size. Then per megapixel: three times the costliest chart
    // measured (a dashed line of 1000 points, 0.33 s), thirteen times a plain one (0.08 s).
    double startSeconds = 10.0;
    double secondsPerMegapixel = 1.0;
    // Address space for Qt and the chart: what the probe lets a chart take that the window shows.
    // Then per pixel, twice what the image and every writer took at most (4.1 bytes).
    int startMiB = 2048;
    double bytesPerPixel = 8.0;
    // The wall-clock deadline, for a probe that waits rather than works: this many times its
    // processor time, and never less than a minute.
    int wallFactor = 3;
};
Costs costs();
void setCosts(const Costs &costs);

struct Limits
{
    int cpuSeconds = 0;
    // 0 sets none (under a sanitizer, whose allocator reserves terabytes up front).
    qint64 addressSpaceMiB = 0;
    int wallSeconds = 0;
    // Whether an address-space limit of the program's own was lower than what was asked for.
    bool inherited = false;
};

// The limits of an export of that many pixels (0 for a PDF page), within an address-space limit
// the program inherited.
Limits limitsFor(double pixels);

// What the probe is asked to draw.
struct Request
{
    // Where the chart is laid out, in points, and the image's size in pixels; for a PDF the page.
    QRectF logical;
    QSize pixels;
    int widthInMillimeters = 0;
    int heightInMillimeters = 0;
    int dpi = 0;
    // Empty for a PDF.
    QByteArray format;
    int quality = -1;
    QString title;
    // A polar chart's record is read into a polar chart: the axes' alignments are its orientations.
    bool polar = false;
    // The file written aside, already made and handed to the probe as /proc/self/fd/<n>, or the
    // device written in place; the probe writes it and nothing else.
    QString output;
    Limits limits;
    qint64 recordBytes = 0;
};

QStringList arguments(const Request &request);
// false when the arguments are not what arguments() makes.
bool parseArguments(const QStringList &arguments, Request &request);

// Writes the chart of the record to the target path through the probe, from a worker thread (or,
// blocking it, the GUI thread): the file is written aside in the target's folder and moved into
// place only when whole, so an existing file stays as it was on any failure; a device is written
// in place, and what SaveFile refuses is refused before the probe starts. Ends the probe on the
// deadline and on a request to interrupt the calling thread (Stop). Returns the error text, empty
// on success.
QString run(const QString &path, const Request &request, const QByteArray &record);

// The probe's export mode, given its whole command line; returns its exit code.
int probeMain(int argc, char *argv[]);

// The size of a refusal: "15748 x 15748 pixels (1000 x 1000 mm at 400 dpi)".
QString sizeText(const QSize &pixels, int widthInMillimeters, int heightInMillimeters, int dpi);

} // namespace PlotExportProcess

#endif // PLOTEXPORTPROCESS_H
