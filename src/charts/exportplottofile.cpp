#include "exportplottofile.h"

#include "guithreadhandoff.h"
#include "io/exporttofilefunctions.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include <algorithm>
#include <functional>
#include <limits>

using QtCharts::QChart;
using QtCharts::QChartView;

namespace {

constexpr double inchesPerMillimeter = 0.03937007874015748;
constexpr double pointsPerInch = 72.0;

using Render = std::function<void(QPainter &painter, const QRectF &target)>;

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

// Unbuffered, a short write is followed by one more whose failure carries the system's reason
// (a short write alone carries none); the file is encoded in memory first for that.
bool openAside(QSaveFile &file)
{
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

// Puts the bytes in place whole, or leaves the earlier file as it was. Returns the error text,
// empty on success.
QString commitBytes(QSaveFile &file, const QString &path, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            break;
        done += written;
    }
    QString reason;
    return ExportToFileFunctions::commitWholeFileGivingReason(file, done == bytes.size(), reason)
        ? QString()
        : failure(path, reason);
}

QString writePdf(
    const QString &path, const QString &title, const Geometry &g, int dpi, const Render &render)
{
    const QPageSize pageSize(QSizeF(g.widthInMillimeters, g.heightInMillimeters),
        QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    if (!pageSize.isValid() || g.widthInMillimeters <= 0 || g.heightInMillimeters <= 0)
        return failure(path,
            QStringLiteral("a page of %1 x %2 mm is not possible")
                .arg(g.widthInMillimeters)
                .arg(g.heightInMillimeters));
    QSaveFile file(path);
    if (!openAside(file))
        return failure(path, file.errorString());
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setPageSize(pageSize);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(dpi);
        QPainter painter;
        if (!painter.begin(&writer))
            return failure(path, QStringLiteral("the PDF document could not be started"));
        render(painter, QRectF(0, 0, writer.width(), writer.height()));
        if (!painter.end())
            return failure(path, QStringLiteral("the PDF document could not be finished"));
    }
    return commitBytes(file, path, bytes);
}

QString writeImage(
    const QString &path, const QByteArray &format, const Geometry &g, int dpi, const Render &render)
{
    const double largest = std::numeric_limits<int>::max();
    const QString tooLarge = QStringLiteral("an image of %1 x %2 pixels is too large")
                                 .arg(g.pixels.width(), 0, 'f', 0)
                                 .arg(g.pixels.height(), 0, 'f', 0);
    if (!(g.pixels.width() < largest && g.pixels.height() < largest))
        return failure(path, tooLarge);
    QSaveFile file(path);
    if (!openAside(file))
        return failure(path, file.errorString());
    QImage image(qRound(g.pixels.width()), qRound(g.pixels.height()), QImage::Format_ARGB32);
    // A size that cannot be allocated gives a null image.
    if (image.isNull())
        return failure(path, tooLarge);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        render(painter, QRectF(0, 0, image.width(), image.height()));
    }
    // Set after painting: the painter would take it for the fonts' resolution.
    const int dotsPerMeter = qRound(dpi * inchesPerMillimeter * 1000);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(qualityFor(format));
    if (!writer.write(image))
        return failure(path, writer.errorString());
    return commitBytes(file, path, bytes);
}

// Writes by the path's suffix; the scene is laid out to the logical rectangle by then.
QString write(
    const QString &path, const QString &title, const Geometry &g, int dpi, const Render &render)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return writePdf(path, title, g, dpi, render);
    const QByteArray format = suffix.toLatin1();
    if (suffix.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        return failure(
            path, QStringLiteral("unsupported file format \"") + suffix + QLatin1Char('"'));
    return writeImage(path, format, g, dpi, render);
}

// The layout would run on a posted event, after the painting.
void layOut(QChart *chart)
{
    if (chart->layout())
        chart->layout()->activate();
}

QString resolutionError(const QString &path)
{
    return failure(path, QStringLiteral("the resolution must be at least 1 dot per inch"));
}

} // namespace

ExportPlotToFile::ExportPlotToFile(QObject *parent, QChart *chart, const QString &path,
    int widthInMillimeters, int heightInMillimeters, int dpi, bool *error, QString *errorMessage)
    : QObject(parent)
    , d_error(error)
    , d_errorMessage(errorMessage)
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
}

ExportPlotToFile::ExportPlotToFile(QObject *parent, const QPointer<QChartView> &chartView,
    const QString &path, int widthInMillimeters, int heightInMillimeters, int dpi, bool *error,
    QString *errorMessage)
    : QObject(parent)
    , d_error(error)
    , d_errorMessage(errorMessage)
    , d_chartView(chartView)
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
}

ExportPlotToFile::~ExportPlotToFile() = default;

void ExportPlotToFile::_startExportingPlotToFile(
    QChart *chart, const QString &path, int widthInMillimeters, int heightInMillimeters, int dpi)
{
    *d_error = false;
    d_errorMessage->clear();
    if (dpi < 1) {
        *d_errorMessage = resolutionError(path);
        *d_error = true;
        emit finishedExportingPlotToFile();
        return;
    }

    // A chart that was never shown has no geometry until its layout has run; its own preferred
    // size stands in for the size on screen.
    if (chart->geometry().isEmpty())
        chart->adjustSize();
    QGraphicsScene scene;
    scene.addItem(chart);
    const Geometry g = geometryOf(widthInMillimeters, heightInMillimeters, dpi, scene.sceneRect(),
        chart->effectiveSizeHint(Qt::MinimumSize));
    chart->setGeometry(g.logical);
    scene.setSceneRect(g.logical);
    layOut(chart);

    const QRectF source = g.logical;
    *d_errorMessage = write(
        path, chart->title(), g, dpi, [&scene, source](QPainter &painter, const QRectF &target) {
            scene.render(&painter, target, source, Qt::IgnoreAspectRatio);
        });
    *d_error = !d_errorMessage->isEmpty();
    scene.removeItem(chart);
    emit finishedExportingPlotToFile();
}

void ExportPlotToFile::_startExportingPlotToFile(
    QChartView *, const QString &path, int widthInMillimeters, int heightInMillimeters, int dpi)
{
    *d_error = false;
    d_errorMessage->clear();
    QChartView *view = d_chartView.data();
    if (!view || !view->chart() || !view->scene()) {
        *d_errorMessage = failure(path, QStringLiteral("no plot on show"));
    } else if (dpi < 1) {
        *d_errorMessage = resolutionError(path);
    } else {
        // A page smaller than the view in points is laid out as the view shows the chart and
        // drawn smaller, so that the size pre-filled from the view gives what is on screen and
        // the view keeps its layout after the export.
        const QSizeF minimum = view->chart()->effectiveSizeHint(Qt::MinimumSize).expandedTo(
            QSizeF(view->viewport()->size()));
        const Geometry g = geometryOf(
            widthInMillimeters, heightInMillimeters, dpi, view->sceneRect(), minimum);
        view->chart()->setGeometry(g.logical);
        view->setSceneRect(g.logical);
        layOut(view->chart());
        // The scene over its whole rectangle: the viewport would show only the visible part.
        QGraphicsScene *scene = view->scene();
        const QRectF source = g.logical;
        *d_errorMessage = write(path, view->chart()->title(), g, dpi,
            [scene, source](QPainter &painter, const QRectF &target) {
                scene->render(&painter, target, source, Qt::IgnoreAspectRatio);
            });
    }
    *d_error = !d_errorMessage->isEmpty();
    emit finishedExportingPlotToFile();
}
