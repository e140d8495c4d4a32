#include "exportplottofile.h"

#include "chartrecords.h"
#include "guithreadhandoff.h"
#include "plotexportprocess.h"

#include <QFileInfo>
#include <QGraphicsScene>
#include <QImageWriter>
#include <QPageSize>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include <algorithm>
#include <cmath>

using QtCharts::QChart;
using QtCharts::QChartView;

namespace {

constexpr double inchesPerMillimeter = 0.03937007874015748;
constexpr double pointsPerInch = 72.0;

// Every failure names the file and the reason.
QString failure(const QString &path, const QString &reason)
{
    return QStringLiteral("could not export plot to file \"") + path + QStringLiteral("\": ")
        + reason;
}

// -1 takes the size from the scene rectangle, truncated to whole millimetres.
int millimetersOf(int requested, double pixels, int dpi)
{
    return requested == -1 ? static_cast<int>(pixels / dpi * 25.4) : requested;
}

// Where the chart is laid out and what it is drawn onto. The chart is laid out in points, so
// that its fonts, markers and pens keep their share of the page at any resolution, and drawn
// dpi / 72 times larger. A chart exported at its own size keeps the layout it has on screen.
struct Geometry
{
    int widthInMillimeters = 0;
    int heightInMillimeters = 0;
    QRectF logical;
    QRectF pixels;
};

// A page smaller than the chart's minimum size in points gets the chart laid out at that minimum
// and drawn smaller, as a chart laid out below it would show nothing but its background.
Geometry geometryOf(int widthInMillimeters, int heightInMillimeters, int dpi, const QRectF &own,
    const QSizeF &minimum)
{
    Geometry g;
    g.widthInMillimeters = millimetersOf(widthInMillimeters, own.width(), dpi);
    g.heightInMillimeters = millimetersOf(heightInMillimeters, own.height(), dpi);
    g.pixels = QRectF(0, 0, g.widthInMillimeters * inchesPerMillimeter * dpi,
        g.heightInMillimeters * inchesPerMillimeter * dpi);
    const bool ownSize = widthInMillimeters == -1 && heightInMillimeters == -1;
    const double pointsPerPixel = pointsPerInch / dpi;
    g.logical = ownSize
        ? QRectF(QPointF(0, 0), own.size())
        : QRectF(0, 0, g.pixels.width() * pointsPerPixel, g.pixels.height() * pointsPerPixel);
    if (!g.logical.isEmpty()) {
        const double enlarge = std::max(
            { 1.0, minimum.width() / g.logical.width(), minimum.height() / g.logical.height() });
        g.logical.setSize(g.logical.size() * enlarge);
    }
    return g;
}

// The pixels of the lossless formats are the same at any quality; Qt's PNG writer reads
// quality 100 as no compression at all.
int qualityFor(const QByteArray &format)
{
    static const QList<QByteArray> lossless { "png", "bmp", "pbm", "pgm", "ppm", "xbm", "xpm" };
    return lossless.contains(format) ? -1 : 100;
}

QPageSize pageSizeOf(const Geometry &g)
{
    return QPageSize(QSizeF(g.widthInMillimeters, g.heightInMillimeters), QPageSize::Millimeter,
        QString(), QPageSize::ExactMatch);
}

QString impossiblePage(const QString &path, const Geometry &g)
{
    if (pageSizeOf(g).isValid() && g.widthInMillimeters > 0 && g.heightInMillimeters > 0)
        return QString();
    return failure(path,
        QStringLiteral("a page of %1 x %2 mm is not possible")
            .arg(g.widthInMillimeters)
            .arg(g.heightInMillimeters));
}

// A large poster at 300 dpi, a gigabyte of pixels while it is drawn and as much again encoded.
constexpr double largestImageMegapixels = 250.0;
// JPEG keeps each side in 16 bits, and the JPEG library Qt writes with takes at most 65500.
constexpr double largestJpegSide = 65500.0;
// PDF viewers show a page of at most 14400 units of 1/72 inch a side.
constexpr int largestPdfInches = 200;
constexpr double millimetersPerInch = 25.4;

QString pixelsText(const Geometry &g)
{
    return QStringLiteral("%1 x %2 pixels")
        .arg(qRound64(g.pixels.width()))
        .arg(qRound64(g.pixels.height()));
}

QString tooLargeImage(const QString &path, const Geometry &g)
{
    return failure(path,
        QStringLiteral("an image of %1 is too large, at most %2 megapixels are allowed")
            .arg(pixelsText(g))
            .arg(largestImageMegapixels, 0, 'f', 0));
}

// What no image or page of the format can be, said before anything is written; empty when the
// size will do.
QString sizeError(const QString &path, const Geometry &g, const QByteArray &format)
{
    if (g.widthInMillimeters <= 0 || g.heightInMillimeters <= 0)
        return failure(path,
            QStringLiteral("a size of %1 x %2 mm is not positive")
                .arg(g.widthInMillimeters)
                .arg(g.heightInMillimeters));
    if (format.isEmpty()) {
        const double largest = largestPdfInches * millimetersPerInch;
        if (g.widthInMillimeters > largest || g.heightInMillimeters > largest)
            return failure(path,
                QStringLiteral("a page of %1 x %2 mm is larger than PDF viewers show, at most "
                               "%3 inches (%4 mm) a side")
                    .arg(g.widthInMillimeters)
                    .arg(g.heightInMillimeters)
                    .arg(largestPdfInches)
                    .arg(largest, 0, 'f', 0));
        return QString();
    }
    const double width = std::round(g.pixels.width());
    const double height = std::round(g.pixels.height());
    if (width < 1 || height < 1)
        return failure(path, QStringLiteral("an image of %1 is empty").arg(pixelsText(g)));
    if (width * height > largestImageMegapixels * 1e6)
        return tooLargeImage(path, g);
    if ((format == "jpg" || format == "jpeg")
        && (width > largestJpegSide || height > largestJpegSide))
        return failure(path,
            QStringLiteral("an image of %1 is larger than JPG allows, at most %2 pixels a side")
                .arg(pixelsText(g))
                .arg(largestJpegSide, 0, 'f', 0));
    return QString();
}

QString resolutionError(const QString &path)
{
    return failure(path, QStringLiteral("the resolution must be at least 1 dot per inch"));
}

} // namespace

// What the GUI thread works out and the caller's thread hands to the probe.
struct ExportPlotToFile::Output
{
    explicit Output(const QString &path)
        : path(path)
    {
    }

    QString path;
    QString title;
    bool polar = false;
    int dpi = 0;
    Geometry g;
    // Empty for a PDF.
    QByteArray format;
    // The chart's plot record, taken once the size is known to do.
    QByteArray record;
    bool ready = false;
};

ExportPlotToFile::ExportPlotToFile(QObject *parent, QChart *chart, const QString &path,
    int widthInMillimeters, int heightInMillimeters, int dpi, bool *error, QString *errorMessage)
    : QObject(parent)
    , d_error(error)
    , d_errorMessage(errorMessage)
    , d_output(std::make_unique<Output>(path))
{
    GuiThreadHandOff::moveToGuiThread(this);
    connect(this,
        QOverload<QChart *, const QString &, int, int, int>::of(
            &ExportPlotToFile::startExportingPlotToFile),
        this,
        QOverload<QChart *, const QString &, int, int, int>::of(
            &ExportPlotToFile::_startExportingPlotToFile));
    GuiThreadHandOff::run(this, &ExportPlotToFile::finishedExportingPlotToFile, [&] {
        emit startExportingPlotToFile(chart, path, widthInMillimeters, heightInMillimeters, dpi);
    });
    draw();
}

ExportPlotToFile::ExportPlotToFile(QObject *parent, const QPointer<QChartView> &chartView,
    const QString &path, int widthInMillimeters, int heightInMillimeters, int dpi, bool *error,
    QString *errorMessage)
    : QObject(parent)
    , d_error(error)
    , d_errorMessage(errorMessage)
    , d_chartView(chartView)
    , d_output(std::make_unique<Output>(path))
{
    GuiThreadHandOff::moveToGuiThread(this);
    connect(this,
        QOverload<QChartView *, const QString &, int, int, int>::of(
            &ExportPlotToFile::startExportingPlotToFile),
        this,
        QOverload<QChartView *, const QString &, int, int, int>::of(
            &ExportPlotToFile::_startExportingPlotToFile));
    // The slot reads the view through the guarded pointer; the raw one only names it.
    GuiThreadHandOff::run(this, &ExportPlotToFile::finishedExportingPlotToFile, [&] {
        emit startExportingPlotToFile(
            d_chartView.data(), path, widthInMillimeters, heightInMillimeters, dpi);
    });
    draw();
}

ExportPlotToFile::~ExportPlotToFile() = default;

void ExportPlotToFile::_startExportingPlotToFile(
    QChart *chart, const QString &path, int widthInMillimeters, int heightInMillimeters, int dpi)
{
    *d_error = false;
    d_errorMessage->clear();
    if (dpi < 1) {
        finishDrawing(resolutionError(path));
        return;
    }
    // A chart that was never shown has no geometry until its layout has run; its own preferred
    // size stands in for the size on screen.
    if (chart->geometry().isEmpty())
        chart->adjustSize();
    QRectF own;
    {
        QGraphicsScene scene;
        scene.addItem(chart);
        own = scene.sceneRect();
        scene.removeItem(chart);
    }
    Output &out = *d_output;
    out.title = chart->title();
    out.dpi = dpi;
    out.g = geometryOf(widthInMillimeters, heightInMillimeters, dpi, own,
        chart->effectiveSizeHint(Qt::MinimumSize));
    takeRecord(*chart);
}

void ExportPlotToFile::_startExportingPlotToFile(
    QChartView *, const QString &path, int widthInMillimeters, int heightInMillimeters, int dpi)
{
    *d_error = false;
    d_errorMessage->clear();
    QChartView *view = d_chartView.data();
    if (!view || !view->chart() || !view->scene()) {
        finishDrawing(failure(path, QStringLiteral("no plot on show")));
        return;
    }
    if (dpi < 1) {
        finishDrawing(resolutionError(path));
        return;
    }
    // A page smaller than the view in points is laid out as the view shows the chart and
    // drawn smaller, so that the size pre-filled from the view gives what is on screen.
    const QSizeF minimum = view->chart()
                               ->effectiveSizeHint(Qt::MinimumSize)
                               .expandedTo(QSizeF(view->viewport()->size()));
    Output &out = *d_output;
    out.title = view->chart()->title();
    out.dpi = dpi;
    out.g = geometryOf(widthInMillimeters, heightInMillimeters, dpi, view->sceneRect(), minimum);
    // The view keeps its own layout: laying a large chart out again is what would hold the window.
    takeRecord(*view->chart());
}

// Checks the path and the size, and takes the chart's record when there is something to draw.
void ExportPlotToFile::takeRecord(const QChart &chart)
{
    Output &out = *d_output;
    const QString suffix = QFileInfo(out.path).suffix().toLower();
    const bool pdf = suffix == QLatin1String("pdf");
    out.format = pdf ? QByteArray() : suffix.toLatin1();
    if (!pdf && (suffix.isEmpty() || !QImageWriter::supportedImageFormats().contains(out.format))) {
        finishDrawing(failure(
            out.path, QStringLiteral("unsupported file format \"") + suffix + QLatin1Char('"')));
        return;
    }
    QString unfit = sizeError(out.path, out.g, out.format);
    if (unfit.isEmpty() && pdf)
        unfit = impossiblePage(out.path, out.g);
    if (!unfit.isEmpty()) {
        finishDrawing(unfit);
        return;
    }
    // Cheap next to a drawing: the record is the chart's values, not what it paints.
    out.record = PlotFile::bytes(chart);
    out.polar = chart.chartType() == QChart::ChartTypePolar;
    out.ready = true;
    finishDrawing(QString());
}

void ExportPlotToFile::finishDrawing(const QString &errorMessage)
{
    *d_errorMessage = errorMessage;
    *d_error = !errorMessage.isEmpty();
    emit finishedExportingPlotToFile();
}

// In the caller's thread: the probe draws and writes, the file is put in place.
void ExportPlotToFile::draw()
{
    Output &out = *d_output;
    if (!out.ready)
        return;
    PlotExportProcess::Request request;
    request.logical = out.g.logical;
    request.widthInMillimeters = out.g.widthInMillimeters;
    request.heightInMillimeters = out.g.heightInMillimeters;
    request.dpi = out.dpi;
    request.format = out.format;
    request.title = out.title;
    request.polar = out.polar;
    if (!out.format.isEmpty()) {
        request.pixels = QSize(qRound(out.g.pixels.width()), qRound(out.g.pixels.height()));
        request.quality = qualityFor(out.format);
    }
    request.limits
        = PlotExportProcess::limitsFor(double(request.pixels.width()) * request.pixels.height());
    *d_errorMessage = PlotExportProcess::run(out.path, request, out.record);
    *d_error = !d_errorMessage->isEmpty();
    out.record.clear();
}
