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
#include <QPicture>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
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

// Nothing next to the export's own time; long enough for deferred deletes to come first.
constexpr int recordingDelayMilliseconds = 10;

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

// Draws the page into bytes; returns the error text, empty on success.
QString drawPdf(const QString &path, const QString &title, const Geometry &g, int dpi,
    QGraphicsScene *scene, QByteArray &bytes)
{
    const QPageSize pageSize = pageSizeOf(g);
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
    scene->render(
        &painter, QRectF(0, 0, writer.width(), writer.height()), g.logical, Qt::IgnoreAspectRatio);
    if (!painter.end())
        return failure(path, QStringLiteral("the PDF document could not be finished"));
    return QString();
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

// The chart as drawn onto the whole image in one go: what the scene painted into the picture,
// scaled from points to the image's pixels.
QImage drawnImage(const QPicture &picture, const Geometry &g)
{
    QImage image(qRound(g.pixels.width()), qRound(g.pixels.height()), QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(image.width() / g.logical.width(), image.height() / g.logical.height());
    painter.translate(-g.logical.topLeft());
    painter.drawPicture(0, 0, picture);
    return image;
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

// What the GUI thread draws and the caller's thread writes. The file belongs to the caller's
// thread, which hands it over to the GUI thread to be opened there and back to be written.
struct ExportPlotToFile::Output
{
    explicit Output(const QString &path)
        : path(path)
        , file(path)
    {
    }

    QString path;
    QSaveFile file;
    QString title;
    int dpi = 0;
    Geometry g;
    // The chart form's own scene, or none for a view.
    std::unique_ptr<QGraphicsScene> scene;
    QPointer<QChart> chart;
    // Empty for a PDF, whose bytes are drawn in one go.
    QByteArray format;
    QByteArray bytes;
    // What the scene paints, recorded in the GUI thread and drawn onto the image in the caller's.
    QPicture picture;
    // Records the picture a moment after the layout, when the event loop has run what was posted
    // meanwhile (a view closing, whose deferred delete waits for the loop to come round). A
    // child of the exporter.
    QTimer *record = nullptr;
    // Set once there is something to write.
    bool drawn = false;
    bool drawsInCallerThread = false;

    // The scene to draw, laid out as the export wants it; none when the view has gone. Before
    // the picture is recorded the view may have been resized or closed.
    QGraphicsScene *sceneToDraw(QChartView *view)
    {
        if (scene)
            return scene.get();
        if (!view || !chart || view->chart() != chart || !view->scene())
            return nullptr;
        if (chart->geometry() != g.logical || view->sceneRect() != g.logical) {
            chart->setGeometry(g.logical);
            view->setSceneRect(g.logical);
        }
        layOut(chart);
        return view->scene();
    }

    // Draws, encodes and writes, in the caller's thread. Returns the error text, empty on
    // success.
    QString write()
    {
        if (format.isEmpty())
            return commitBytes(file, path, bytes);
        QImage image = drawnImage(picture, g);
        picture = QPicture();
        // A size that cannot be allocated gives a null image.
        if (image.isNull())
            return tooLargeImage(path, g);
        // Set after painting: the painter would take it for the fonts' resolution.
        const int dotsPerMeter = qRound(dpi * inchesPerMillimeter * 1000);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setQuality(qualityFor(format));
        const bool encoded = writer.write(image);
        image = QImage();
        if (!encoded)
            return failure(path, writer.errorString());
        return commitBytes(file, path, bytes);
    }
};

ExportPlotToFile::ExportPlotToFile(QObject *parent, QChart *chart, const QString &path,
    int widthInMillimeters, int heightInMillimeters, int dpi, bool *error, QString *errorMessage)
    : QObject(parent)
    , d_error(error)
    , d_errorMessage(errorMessage)
    , d_output(std::make_unique<Output>(path))
{
    d_output->drawsInCallerThread = QThread::currentThread() == GuiThreadHandOff::guiThread();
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
    if (d_output->drawn) {
        *d_errorMessage = d_output->write();
        *d_error = !d_errorMessage->isEmpty();
    }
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
    d_output->drawsInCallerThread = QThread::currentThread() == GuiThreadHandOff::guiThread();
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
    if (d_output->drawn) {
        *d_errorMessage = d_output->write();
        *d_error = !d_errorMessage->isEmpty();
    }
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
    Output &out = *d_output;
    out.scene = std::make_unique<QGraphicsScene>();
    out.scene->addItem(chart);
    out.chart = chart;
    out.title = chart->title();
    out.dpi = dpi;
    out.g = geometryOf(widthInMillimeters, heightInMillimeters, dpi, out.scene->sceneRect(),
        chart->effectiveSizeHint(Qt::MinimumSize));
    chart->setGeometry(out.g.logical);
    out.scene->setSceneRect(out.g.logical);
    layOut(chart);
    startDrawing();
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
    // drawn smaller, so that the size pre-filled from the view gives what is on screen and
    // the view keeps its layout after the export.
    const QSizeF minimum = view->chart()
                               ->effectiveSizeHint(Qt::MinimumSize)
                               .expandedTo(QSizeF(view->viewport()->size()));
    Output &out = *d_output;
    out.chart = view->chart();
    out.title = out.chart->title();
    out.dpi = dpi;
    out.g = geometryOf(widthInMillimeters, heightInMillimeters, dpi, view->sceneRect(), minimum);
    // The scene over its whole rectangle: the viewport would show only the visible part.
    out.sceneToDraw(view);
    startDrawing();
}

// Checks the path and the size, opens the file aside, and draws a PDF at once or records an image.
void ExportPlotToFile::startDrawing()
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
    const QString unfit = sizeError(out.path, out.g, out.format);
    if (!unfit.isEmpty()) {
        finishDrawing(unfit);
        return;
    }
    if (pdf) {
        QString error = impossiblePage(out.path, out.g);
        if (error.isEmpty() && !openAside(out.file))
            error = failure(out.path, out.file.errorString());
        // A page is vector commands, quick to record: it is drawn in one go.
        if (error.isEmpty())
            error = drawPdf(out.path, out.title, out.g, out.dpi,
                out.sceneToDraw(d_chartView.data()), out.bytes);
        out.drawn = error.isEmpty();
        finishDrawing(error);
        return;
    }

    if (!openAside(out.file)) {
        finishDrawing(failure(out.path, out.file.errorString()));
        return;
    }
    if (out.drawsInCallerThread) {
        recordPicture();
        return;
    }
    out.record = new QTimer(this);
    out.record->setSingleShot(true);
    out.record->setInterval(recordingDelayMilliseconds);
    connect(out.record, &QTimer::timeout, this, &ExportPlotToFile::recordPicture);
    out.record->start();
}

// Records what the scene paints, once: cheap next to drawing it, which the caller's thread does
// onto the whole image in one go, so that no part of the chart is drawn twice and the GUI thread
// is not held for the drawing.
void ExportPlotToFile::recordPicture()
{
    Output &out = *d_output;
    QGraphicsScene *scene = out.sceneToDraw(d_chartView.data());
    if (!scene) {
        finishDrawing(failure(out.path, QStringLiteral("no plot on show")));
        return;
    }
    {
        QPainter painter(&out.picture);
        scene->render(&painter, out.g.logical, out.g.logical, Qt::IgnoreAspectRatio);
    }
    out.drawn = true;
    finishDrawing(QString());
}

// Lets go of the chart and tells the caller; the caller writes what was drawn.
void ExportPlotToFile::finishDrawing(const QString &errorMessage)
{
    Output &out = *d_output;
    if (out.scene) {
        if (out.chart)
            out.scene->removeItem(out.chart);
        out.scene.reset();
    }
    if (!errorMessage.isEmpty()) {
        out.drawn = false;
        out.picture = QPicture();
    }
    *d_errorMessage = errorMessage;
    *d_error = !errorMessage.isEmpty();
    emit finishedExportingPlotToFile();
}
