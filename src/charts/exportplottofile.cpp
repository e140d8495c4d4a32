#include "exportplottofile.h"

#include "guithreadhandoff.h"
#include "io/exporttofilefunctions.h"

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

#include <functional>
#include <limits>

using QtCharts::QChart;
using QtCharts::QChartView;

namespace {

constexpr double inchesPerMillimeter = 0.03937007874015748;

const QString failed = QStringLiteral("could not export plot to file");

using Render = std::function<void(QPainter &painter, const QRectF &target)>;

// -1 takes the size from the scene rectangle, truncated to whole millimetres.
int millimetersOf(int requested, double pixels, int dpi)
{
    return requested == -1 ? static_cast<int>(pixels / dpi * 25.4) : requested;
}

QRectF pixelRect(int widthInMillimeters, int heightInMillimeters, int dpi)
{
    return QRectF(0, 0, widthInMillimeters * inchesPerMillimeter * dpi,
        heightInMillimeters * inchesPerMillimeter * dpi);
}

// The export's own failure text; the old file stays as it was.
QString commitWhole(QSaveFile &file, bool written)
{
    QString ignored;
    return ExportToFileFunctions::commitWholeFile(file, written, ignored) ? QString() : failed;
}

// Returns the error text, empty on success. The target is only replaced by a whole file.
QString writePdf(const QString &path, const QString &title, int widthInMillimeters,
    int heightInMillimeters, int dpi, const Render &render)
{
    const QPageSize pageSize(QSizeF(widthInMillimeters, heightInMillimeters), QPageSize::Millimeter,
        QString(), QPageSize::ExactMatch);
    if (!pageSize.isValid() || widthInMillimeters <= 0 || heightInMillimeters <= 0)
        return failed;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed;
    {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setPageSize(pageSize);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(dpi);
        QPainter painter;
        if (!painter.begin(&writer))
            return failed;
        render(painter, QRectF(0, 0, writer.width(), writer.height()));
        if (!painter.end())
            return failed;
    }
    return commitWhole(file, true);
}

QString writeImage(const QString &path, const QByteArray &format, const QRectF &pixels, int dpi,
    const Render &render)
{
    const double largest = std::numeric_limits<int>::max();
    if (!(pixels.width() < largest && pixels.height() < largest))
        return failed;
    QImage image(qRound(pixels.width()), qRound(pixels.height()), QImage::Format_ARGB32);
    // A size that cannot be allocated gives a null image.
    if (image.isNull())
        return failed;
    const int dotsPerMeter = qRound(dpi * inchesPerMillimeter * 1000);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        render(painter, QRectF(0, 0, image.width(), image.height()));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed;
    return commitWhole(file, image.save(&file, format.constData(), 100));
}

// Writes by the path's suffix; the scene is laid out to the pixel rectangle by then.
QString write(const QString &path, const QString &title, int widthInMillimeters,
    int heightInMillimeters, int dpi, const QRectF &pixels, const Render &render)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return writePdf(path, title, widthInMillimeters, heightInMillimeters, dpi, render);
    const QByteArray format = suffix.toLatin1();
    if (suffix.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        return failed + QStringLiteral(", unsupported file format \"") + suffix + QLatin1Char('"');
    return writeImage(path, format, pixels, dpi, render);
}

// The layout would run on a posted event, after the painting.
void layOut(QChart *chart)
{
    if (chart->layout())
        chart->layout()->activate();
}

QString resolutionError()
{
    return failed + QStringLiteral(", the resolution must be at least 1 dot per inch");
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
        *d_errorMessage = resolutionError();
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
    const QRectF sceneRect = scene.sceneRect();
    widthInMillimeters = millimetersOf(widthInMillimeters, sceneRect.width(), dpi);
    heightInMillimeters = millimetersOf(heightInMillimeters, sceneRect.height(), dpi);
    const QRectF pixels = pixelRect(widthInMillimeters, heightInMillimeters, dpi);
    chart->setGeometry(pixels);
    scene.setSceneRect(pixels);
    layOut(chart);

    *d_errorMessage = write(path, chart->title(), widthInMillimeters, heightInMillimeters, dpi,
        pixels, [&scene, &pixels](QPainter &painter, const QRectF &target) {
            scene.render(&painter, target, pixels, Qt::IgnoreAspectRatio);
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
        *d_errorMessage = failed + QStringLiteral(", no plot on show");
    } else if (dpi < 1) {
        *d_errorMessage = resolutionError();
    } else {
        const QRectF sceneRect = view->sceneRect();
        widthInMillimeters = millimetersOf(widthInMillimeters, sceneRect.width(), dpi);
        heightInMillimeters = millimetersOf(heightInMillimeters, sceneRect.height(), dpi);
        const QRectF pixels = pixelRect(widthInMillimeters, heightInMillimeters, dpi);
        view->chart()->setGeometry(pixels);
        view->setSceneRect(pixels);
        layOut(view->chart());
        // The scene over its whole rectangle: the viewport would show only the visible part.
        QGraphicsScene *scene = view->scene();
        *d_errorMessage
            = write(path, view->chart()->title(), widthInMillimeters, heightInMillimeters, dpi,
                pixels, [scene, &pixels](QPainter &painter, const QRectF &target) {
                    scene->render(&painter, target, pixels, Qt::IgnoreAspectRatio);
                });
    }
    *d_error = !d_errorMessage->isEmpty();
    emit finishedExportingPlotToFile();
}
