#include "openplotfromfile.h"

#include "chartanimation.h"
#include "chartrecords.h"
#include "chartshowing.h"
#include "guithreadhandoff.h"

#include <QBuffer>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QtCharts/QChart>

#include <cmath>
#include <cstddef>
#include <exception>
#include <memory>
#include <new>

namespace {

// Qt Charts does not survive an allocation that fails inside its layout (it goes on with a null
// pointer), so the room a chart within the plot file's budget may take (measured: tens of MB) is
// asked for first, and the file refused when it is not there. Untouched, it costs no memory.
constexpr std::size_t layoutHeadroomBytes = std::size_t(256) << 20;
// A sanitizer's allocator marks all it hands out and takes back, a fifth of a second for that
// much, and keeps limits of its own: there the room is not asked for.
constexpr bool askForLayoutHeadroom = !PlotCheck::underSanitizer;
// Kept while the chart is laid out and given back when that runs out all the same, so that taking
// the chart out of the scene again, which allocates too, does not fail as well.
constexpr std::size_t removalReserveBytes = std::size_t(16) << 20;

std::unique_ptr<char[]> addressSpace(std::size_t bytes)
{
    std::unique_ptr<char[]> taken(new char[bytes]);
    // Seen by the compiler as used, so that it keeps the allocation it could otherwise drop.
    char *volatile seen = taken.get();
    static_cast<void>(seen);
    return taken;
}

// Lays the chart out and draws it as its page will on its first showing, its final frame, and as
// the window's later layouts will (unless told not to), so that what that allocates (labels,
// titles, markers) is allocated here, where running out refuses the file, and what it costs is
// spent here.
// The reason a step check gave to stop, or an empty text.
QString showOn(QtCharts::QChart &chart, const PlotCheck::Page &page, bool askForHeadroom,
    bool laterLayouts, const ChartShowing::StepCheck &afterStep)
{
    const QSize &size = page.size;
    if (askForLayoutHeadroom && askForHeadroom)
        addressSpace(layoutHeadroomBytes).reset();
    std::unique_ptr<char[]> reserve = addressSpace(removalReserveBytes);
    QGraphicsScene scene;
    // Out of the scene however the drawing ends; the reserve goes first, so that the removal has
    // room after running out.
    const auto takeOut = qScopeGuard([&] {
        reserve.reset();
        if (chart.scene() == &scene)
            scene.removeItem(&chart);
    });
    ChartAnimation::toFinalFrame(chart);
    scene.addItem(&chart);
    chart.resize(size);
    if (QGraphicsLayout *layout = chart.layout())
        layout->activate();
    // The pixels of the page at its ratio, painted in the page's own coordinates.
    QImage image(QSize(int(std::ceil(size.width() * page.pixelRatio)),
                     int(std::ceil(size.height() * page.pixelRatio))),
        QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw std::bad_alloc();
    image.setDevicePixelRatio(page.pixelRatio);
    for (int paint = 0; paint < page.paints; ++paint) {
        image.fill(Qt::white);
        QPainter painter(&image);
        scene.render(&painter, QRectF(QPointF(0, 0), size), chart.geometry());
    }
    const QString reason = afterStep ? afterStep() : QString();
    if (!reason.isEmpty() || !laterLayouts)
        return reason;
    return ChartShowing::showLaterLayouts(chart, scene, image, size, afterStep);
}

// Reads the file, and shows the chart once when a size is given. False when the file is refused.
bool readInto(QIODevice &device, QtCharts::QChart &chart, QString *refusal,
    const PlotCheck::Page *shownAt, bool askForHeadroom = true, bool laterLayouts = true,
    const ChartShowing::StepCheck &afterStep = {})
{
    bool whole = false;
    // Qt's readers of pens, brushes and easing curves reserve what a count claims unchecked; a
    // bogus one throws, which is damage like any other. A chart too large to lay out throws
    // there; it is refused as well.
    try {
        whole = PlotFile::read(device, chart, refusal);
        if (whole && shownAt) {
            const QString reason = showOn(chart, *shownAt, askForHeadroom, laterLayouts, afterStep);
            if (!reason.isEmpty()) {
                whole = false;
                *refusal = reason;
            }
        }
    } catch (const std::bad_alloc &) {
        whole = false;
        if (refusal->isEmpty())
            *refusal = QStringLiteral("the chart needs more memory than there is");
    } catch (const std::exception &) {
        whole = false;
    }
    return whole;
}

} // namespace

OpenPlotFromFile::OpenPlotFromFile(
    QObject *parent, const QString &path, bool *error, QString *errorMessage)
    : QObject(parent)
    , d_error(error)
    , d_errorMessage(errorMessage)
{
    open(path, PlotCheck::readFile(path));
}

OpenPlotFromFile::OpenPlotFromFile(QObject *parent, const QString &path, const QByteArray &bytes,
    bool *error, QString *errorMessage)
    : QObject(parent)
    , d_error(error)
    , d_errorMessage(errorMessage)
{
    PlotCheck::FileBytes file;
    file.read = true;
    file.bytes = bytes;
    open(path, file);
}

void OpenPlotFromFile::open(const QString &path, const PlotCheck::FileBytes &file)
{
    if (file.read) {
        PlotCheck::Page page;
        GuiThreadHandOff::callInGuiThread([&page] { page = PlotCheck::largestPage(); });
        d_verdict = PlotCheck::run(file.bytes, path, page);
        if (d_verdict.accepted)
            d_bytes = file.bytes;
    } else {
        d_verdict.line = file.line;
    }

    GuiThreadHandOff::moveToGuiThread(this);
    connect(this, &OpenPlotFromFile::startOpeningPlotFromFile, this,
        &OpenPlotFromFile::_startOpeningPlotFromFile);
    GuiThreadHandOff::run(this, &OpenPlotFromFile::finishedOpeningPlotFromFile,
        [this, path] { emit startOpeningPlotFromFile(path); });
}

OpenPlotFromFile::~OpenPlotFromFile() = default;

QSharedPointer<QtCharts::QChart> &OpenPlotFromFile::chart()
{
    return d_chart;
}

bool OpenPlotFromFile::readChecked(QIODevice &device, QtCharts::QChart &chart, QString *refusal,
    const PlotCheck::Page &shownAt, bool askForHeadroom, bool laterLayouts,
    const ChartShowing::StepCheck &afterStep)
{
    return readInto(device, chart, refusal, &shownAt, askForHeadroom, laterLayouts, afterStep);
}

void OpenPlotFromFile::_startOpeningPlotFromFile(const QString &path)
{
    d_chart = makeSharedChart(new QtCharts::QChart(nullptr, Qt::WindowFlags()));
    const auto refuse = [this](const QString &line) {
        *d_errorMessage = line;
        *d_error = true;
        emit finishedOpeningPlotFromFile();
    };
    if (!d_verdict.accepted) {
        refuse(d_verdict.line);
        return;
    }

    // The probe drew these very bytes already, in the largest page.
    QBuffer buffer(&d_bytes);
    buffer.open(QIODevice::ReadOnly);
    QString refusal;
    if (!readInto(buffer, *d_chart, &refusal, nullptr)) {
        // What was read of a damaged file is never shown.
        d_chart = makeSharedChart(new QtCharts::QChart(nullptr, Qt::WindowFlags()));
        refuse(PlotCheck::refusalLine(path, refusal));
        return;
    }
    emit finishedOpeningPlotFromFile();
}
