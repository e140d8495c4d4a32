/*
 * Exports small bar, line, scatter and polar charts to PNG, BMP, JPEG and PDF and checks the files
 * on disk against sizes, resolutions and messages worked out by hand. The helpers build the charts
 * and measure the results, by counting non-white pixels, finding the title's rows, reading the PDF
 * page box or drawing a reference image. Each test works in a temporary directory of its own, so
 * no files pass from one test to the next. Charts go in either bare or inside a view, which then
 * owns them. The later tests cover views that close before or during an export, and the lines that
 * the worker logs.
 */
#include "../io/filesizelimit.h"
#include "../io/recordedworkerrun.h"
#include "chartimage.h"
#include "exportplottofile.h"
#include "exportplotworkerclass.h"
#include "hangguard.h"
#include "mainwindowmetatypes.h"
#include "plotexportrun.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPolarChart>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cmath>
#include <memory>

// In Qt 5 the chart classes live in the QtCharts namespace; this lets the code below name them
// unqualified.
QT_CHARTS_USE_NAMESPACE

namespace {

// Returns a chart without a parent, which the caller has to own. The bar set belongs to the series
// and the series to the chart, so deleting the chart frees them too.
QChart *barChart(const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    auto *set = new QBarSet(QStringLiteral("s"));
    *set << 1 << 4 << 2;
    auto *bars = new QBarSeries;
    bars->append(set);
    chart->addSeries(bars);
    // Default axes are made from the series already in the chart, so this has to follow addSeries.
    chart->createDefaultAxes();
    return chart;
}

// A scatter on a polar chart, its angle the rank and its radius the value, as the scatter
// commands build it.
QChart *polarChart(const QString &title)
{
    auto *chart = new QPolarChart;
    chart->setTitle(title);
    auto *points = new QScatterSeries;
    // Twelve points at angles 0 to 11 with radii that run 1 to 5 and start again: i = 4 gives 5, i
    // = 5 gives 1. They stay inside the axis ranges 0 to 12 and 0 to 6 set below.
    for (int i = 0; i < 12; ++i)
        points->append(i, 1 + i % 5);
    chart->addSeries(points);
    auto *angle = new QValueAxis;
    angle->setRange(0, 12);
    auto *radius = new QValueAxis;
    radius->setRange(0, 6);
    chart->addAxis(angle, QPolarChart::PolarOrientationAngular);
    chart->addAxis(radius, QPolarChart::PolarOrientationRadial);
    // A series can be attached only to an axis of the chart it is in itself, so both addSeries and
    // addAxis come first.
    points->attachAxis(angle);
    points->attachAxis(radius);
    return chart;
}

// A file that can't be opened gives an empty array, the same as an empty file. Compare the result
// with something that is not empty, or a missing file would pass.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opened and took the full number of bytes. The file is closed on return, so
// the bytes are there for whatever reads the path next.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Non-white pixels of the four quadrants, as fractions of their sum.
QVector<double> inkPerQuadrant(const QImage &image)
{
    QVector<double> ink(4, 0.0);
    // The index is the row's half times two plus the column's half: 0 top left, 1 top right, 2
    // bottom left, 3 bottom right. The integer division gives the halves: of 799 columns, x = 399
    // gives 798 / 799 = 0 and x = 400 gives 800 / 799 = 1. The mask drops alpha, so only the
    // colour counts as ink.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                ink[(y * 2 / image.height()) * 2 + x * 2 / image.width()] += 1;
    // For an image without ink this is 0 and the fractions become NaN. The caller's "less than
    // 0.05" is false for NaN, so a blank image fails there instead of matching another blank one.
    const double total = ink[0] + ink[1] + ink[2] + ink[3];
    for (double &value : ink)
        value /= total;
    return ink;
}

// Height of the band of rows from the first row with ink down to the next row without: with no
// background drawn, that is the title at the top of the chart.
int firstInkBandHeight(const QImage &image)
{
    const auto rowHasInk = [&image](int y) {
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                return true;
        return false;
    };
    // Without ink both loops run to the image height and the result is 0, which callers have to
    // rule out. Anything non-white counts, so a visible chart background or a legend at the top
    // would be measured in place of the title.
    int top = 0;
    while (top < image.height() && !rowHasInk(top))
        ++top;
    int bottom = top;
    while (bottom < image.height() && rowHasInk(bottom))
        ++bottom;
    return bottom - top;
}

// Encodes in memory with Qt's own writer, to give the tests something to hold an exported file
// against. A failed encoding gives an empty array.
QByteArray encoded(const QImage &image, const QByteArray &format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

// The whole scene drawn onto the whole image in one go, the chart laid out there: the view's
// scene, or one of its own for a chart without a view.
QImage drawnInOneGo(QChart *chart, const QRectF &laidOut, const QSize &pixels)
{
    // Used only if the chart is in no scene yet. In a view's scene the chart stays where it is,
    // but its geometry and the scene rectangle are changed and not put back.
    QGraphicsScene own;
    QGraphicsScene *scene = chart->scene() ? chart->scene() : &own;
    if (scene == &own)
        own.addItem(chart);
    // The order matters: the layout is activated for the new geometry, and pending events are
    // handled before anything is drawn. Rendering earlier could show the chart as it was laid out
    // before.
    chart->setGeometry(laidOut);
    scene->setSceneRect(laidOut);
    chart->layout()->activate();
    QCoreApplication::processEvents();
    QImage image(pixels, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it needs a fill before the scene is drawn over it.
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is returned. Ignoring the aspect ratio lets
        // the scene fill the image exactly although pixels are whole: 510.24 x 340.16 points onto
        // 2126 x 1417 pixels scales by 4.1667 across and 4.1657 down.
        QPainter painter(&image);
        scene->render(
            &painter, QRectF(QPointF(0, 0), QSizeF(pixels)), laidOut, Qt::IgnoreAspectRatio);
    }
    // A scene deletes the items it still holds. Without this the chart would be deleted with the
    // local scene and again by the caller that owns it.
    if (scene == &own)
        own.removeItem(chart);
    return image;
}

// The rows in which two images of one size differ.
QString differingRows(const QImage &a, const QImage &b)
{
    // Each differing row is listed once, and the list stops at ten rows to keep a failure message
    // short.
    QStringList rows;
    for (int y = 0; y < a.height() && rows.size() < 10; ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                rows.append(QString::number(y));
                break;
            }
    return rows.join(QLatin1Char(' '));
}

// Gives the fields of the first page box in the PDF, so "/MediaBox [0 0 510 340]" becomes 0, 0,
// 510 and 340. Without a box the list is empty, so check for a size of 4 before using at().
QList<QByteArray> mediaBox(const QByteArray &pdf)
{
    const int boxAt = pdf.indexOf("/MediaBox [");
    const int boxEnd = boxAt < 0 ? -1 : pdf.indexOf(']', boxAt);
    if (boxEnd < 0)
        return {};
    // 11 is the length of "/MediaBox [", so the cut starts just behind the bracket and ends before
    // the closing one.
    return pdf.mid(boxAt + 11, boxEnd - boxAt - 11).simplified().split(' ');
}

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data fills a table first,
// and the slot of the same name without the ending then runs once per row and gets its values with
// QFETCH.
class TestPlotExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void imageSizeAndResolution_data();
    void imageSizeAndResolution();
    void chartNeverLaidOut();
    void pdfPageAndTitle();
    void failuresWriteNothing_data();
    void failuresWriteNothing();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void imageQuality_data();
    void imageQuality();
    void titleKeepsItsShareOfThePage_data();
    void titleKeepsItsShareOfThePage();
    void viewFormRendersTheWholePlot();
    void sizeFromTheViewGivesWhatIsOnScreen();
    void viewClosedBeforeTheExport();
    void largeImageIsOneDrawing_data();
    void largeImageIsOneDrawing();
    void viewClosedWhileDrawing();
    void workerLines_data();
    void workerLines();
};

// Qt Test calls this once before the tests, so the registration is in place for the ones below.
void TestPlotExport::initTestCase()
{
    registerMainWindowMetaTypes();
}

// A width and height of -1 stand for the chart's own size, which the test sets to 800 x 600. That
// size goes through whole millimetres, which is why the image comes out a pixel or two smaller.
void TestPlotExport::imageSizeAndResolution_data()
{
    QTest::addColumn<bool>("bars");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<int>("dotsPerMeter");

    // By hand: 800 px / 100 dpi * 25.4 = 203.2 -> 203 mm -> 203 / 25.4 * 100 = 799.2 px; 600 ->
    // 152 mm -> 598.4 px; 100 dpi / 0.0254 = 3937.0 dots per metre.
    QTest::newRow("own size, png")
        << false << "a.png" << -1 << -1 << 100 << QSize(799, 598) << 3937;
    // 100 / 25.4 * 300 = 1181.1, 80 / 25.4 * 300 = 944.9; 300 / 0.0254 = 11811.0.
    QTest::newRow("300 dpi, bars")
        << true << "a.png" << 100 << 80 << 300 << QSize(1181, 945) << 11811;
    // 10 / 25.4 * 1200 = 472.4, 8 / 25.4 * 1200 = 377.95; 1200 / 0.0254 = 47244.1.
    QTest::newRow("1200 dpi") << false << "a.png" << 10 << 8 << 1200 << QSize(472, 378) << 47244;
    // The same size and resolution as the PNG bars, so only the format differs.
    QTest::newRow("bmp") << true << "a.bmp" << 100 << 80 << 300 << QSize(1181, 945) << 11811;
}

void TestPlotExport::imageSizeAndResolution()
{
    QFETCH(bool, bars);
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, dpi);
    QFETCH(QSize, pixels);
    QFETCH(int, dotsPerMeter);
    // The suffix names the format, both for the check that Qt can write it here and for the
    // loading below, where a file in another format than its name says would fail.
    const QByteArray format = QFileInfo(name).suffix().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        QSKIP("the image writer lacks this format");

    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    std::unique_ptr<QChart> chart(bars ? barChart("Bars") : lineChart("Lines"));
    // Matters only to the row with -1 x -1; the other rows give their size in millimetres.
    chart->resize(800, 600);
    const Outcome outcome = exportChart(chart.get(), path, width, height, dpi);
    QVERIFY2(!outcome.error, qPrintable(outcome.message));
    QCOMPARE(outcome.message, QString());

    QImage image;
    QVERIFY(image.load(path, format.constData()));
    QCOMPARE(image.size(), pixels);
    QCOMPARE(image.dotsPerMeterX(), dotsPerMeter);
    QCOMPARE(image.dotsPerMeterY(), dotsPerMeter);
    // The first and last pixel show that the page is white and opaque up to its corners. An
    // unfilled corner would come out black or transparent.
    QCOMPARE(image.pixel(0, 0), 0xFFFFFFFFu);
    QCOMPARE(image.pixel(image.width() - 1, image.height() - 1), 0xFFFFFFFFu);
    // A blank white page would pass the checks on size, resolution and corners, so something must
    // have been drawn as well.
    QVERIFY(distinctPixelValues(image) > 1);
    QVERIFY(!chart->scene()); // the exporter's scene let go of it
    // With the variable set, the exports are kept there for looking at, named after the row, such
    // as "300 dpi, bars.png". QFile::copy does not overwrite, so files of an earlier run stay
    // unless they are removed first.
    if (qEnvironmentVariableIsSet("CORVALA_KEEP_EXPORTS"))
        QFile::copy(path,
            QDir(qEnvironmentVariable("CORVALA_KEEP_EXPORTS"))
                .filePath(QString::fromLatin1(QTest::currentDataTag()) + '.' + format));
}

// Exports a chart that has had no resize, view or scene, with -1 for both sides. Its geometry is
// still empty, so the export can't take the size from there.
void TestPlotExport::chartNeverLaidOut()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.png");
    std::unique_ptr<QChart> chart(barChart("Fresh"));
    QVERIFY(chart->geometry().isEmpty());
    const Outcome outcome = exportChart(chart.get(), path, -1, -1, 100);
    QVERIFY2(!outcome.error, qPrintable(outcome.message));
    QImage image;
    QVERIFY(image.load(path));
    // Unlaid out, the scene rectangle was a few pixels; the preferred size is over 100 px.
    QVERIFY2(image.width() > 100 && image.height() > 100,
        qPrintable(QStringLiteral("%1 x %2").arg(image.width()).arg(image.height())));
    QVERIFY(distinctPixelValues(image) > 1);
}

void TestPlotExport::pdfPageAndTitle()
{
    QTemporaryDir dir;
    // The upper-case suffix checks that the format is chosen without regard to case.
    const QString path = dir.filePath("a.PDF");
    const QString title = QStringLiteral("Expression of TP53 \u00e9");
    std::unique_ptr<QChart> chart(lineChart(title));
    const Outcome outcome = exportChart(chart.get(), path, 100, 80, 300);
    QVERIFY2(!outcome.error, qPrintable(outcome.message));

    const QByteArray pdf = contentsOf(path);
    QVERIFY(pdf.startsWith("%PDF"));
    const int boxAt = pdf.indexOf("/MediaBox [");
    QVERIFY(boxAt >= 0);
    const int boxEnd = pdf.indexOf(']', boxAt);
    QVERIFY(boxEnd > boxAt);
    const QList<QByteArray> box = pdf.mid(boxAt + 11, boxEnd - boxAt - 11).simplified().split(' ');
    QCOMPARE(box.size(), 4);
    // 100 mm / 25.4 * 72 = 283.46 pt, 80 mm -> 226.77 pt.
    QVERIFY2(std::abs(box.at(2).toDouble() - 283.46) < 1.0, box.at(2).constData());
    QVERIFY2(std::abs(box.at(3).toDouble() - 226.77) < 1.0, box.at(3).constData());

    // A PDF can hold text as UTF-16, high byte first, behind the mark FE FF. The title is built
    // the same way here: "T" becomes 00 54 and U+00E9 becomes 00 E9. Brackets or a backslash in
    // the title may be escaped in the file, and this plain search would then miss them.
    QByteArray utf16be("\xfe\xff", 2);
    for (const QChar c : title) {
        utf16be.append(char(c.unicode() >> 8));
        utf16be.append(char(c.unicode() & 0xFF));
    }
    // The search for the text starts at the /Title entry, so the same bytes earlier in the file
    // don't count.
    const int titleAt = pdf.indexOf("/Title");
    QVERIFY(titleAt >= 0);
    QVERIFY(pdf.indexOf(utf16be, titleAt) > titleAt);
}

// One length serves for both width and height. The reason is the end of the message only; the test
// puts it together with the path through failure().
void TestPlotExport::failuresWriteNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("millimeters");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("reason");

    QTest::newRow("no suffix") << "a" << 100 << 300 << "unsupported file format \"\"";
    QTest::newRow("unknown suffix") << "a.foo" << 100 << 300 << "unsupported file format \"foo\"";
    QTest::newRow("resolution 0") << "a.png" << 100 << 0
                                  << "the resolution must be at least 1 dot per inch";
    // A PDF page has the same size at any resolution, yet 0 is refused here in the same words as
    // for an image.
    QTest::newRow("resolution 0, pdf")
        << "a.pdf" << -1 << 0 << "the resolution must be at least 1 dot per inch";
    // 1000000 mm / 25.4 * 24000 dpi = 944881889.8 pixels a side.
    QTest::newRow("too large to allocate")
        << "a.png" << 1000000 << 24000
        << "an image of 944881890 x 944881890 pixels is too large, at most 250 megapixels are "
           "allowed";
    // "file" is the regular file the test creates first, so a path that uses it as a directory
    // can't be opened.
    QTest::newRow("below a regular file, png") << "file/a.png" << 100 << 300 << "Not a directory";
    QTest::newRow("below a regular file, pdf") << "file/a.pdf" << 100 << 300 << "Not a directory";
    // Names are limited to 255 bytes.
    QTest::newRow("name too long, png")
        << QString(300, QLatin1Char('a')) + ".png" << 100 << 300 << "File name too long";
    QTest::newRow("name too long, pdf")
        << QString(300, QLatin1Char('a')) + ".pdf" << 100 << 300 << "File name too long";
}

void TestPlotExport::failuresWriteNothing()
{
    QFETCH(QString, name);
    QFETCH(int, millimeters);
    QFETCH(int, dpi);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // Serves two ends: it stands in the way of the rows below "file/", and as the directory's one
    // entry it shows afterwards that nothing was added or changed.
    QVERIFY(writeFile(dir.filePath("file"), "x"));
    std::unique_ptr<QChart> chart(lineChart("T"));
    chart->resize(400, 300);
    const QString path = dir.filePath(name);
    const Outcome outcome = exportChart(chart.get(), path, millimeters, millimeters, dpi);
    QVERIFY(outcome.error);
    QCOMPARE(outcome.message, failure(path, reason));
    // Directories are listed too, so one made on the way to a failed export would show up as well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList("file"));
    QCOMPARE(contentsOf(dir.filePath("file")), QByteArray("x"));
}

void TestPlotExport::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("png") << "a.png";
    QTest::newRow("pdf") << "a.pdf";
}

void TestPlotExport::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QByteArray old("old export");
    QVERIFY(writeFile(path, old));
    std::unique_ptr<QChart> chart(lineChart("T"));
    // Declared outside the block, since it is read after the block has ended the size limit.
    Outcome outcome;
    {
        // Both files are many kilobytes; writes past 512 bytes fail.
        FileSizeLimit limit(512);
#if defined(__SANITIZE_ADDRESS__)
        // Qt's PNG writer does not free its row buffer when the device fails mid-image.
        __lsan::ScopedDisabler qtLeakOnFailedWrite;
#endif
        // If the limit was not in force the export would succeed, and the checks below would blame
        // the exporter for it.
        QVERIFY(limit.isSet());
        outcome = exportChart(chart.get(), path, 100, 80, 300);
    }
    QVERIFY(outcome.error);
    // EFBIG, as the file-size limit gives it.
    QCOMPARE(outcome.message, failure(path, "File too large"));
    // The old bytes must be intact and the file must be alone in the directory, so a partly
    // written file may remain neither under this name nor under another.
    QCOMPARE(contentsOf(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList(name));
}

void TestPlotExport::imageQuality_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("png") << "png";
    QTest::newRow("jpg") << "jpg";
}

// Lossless formats are written compressed, as the pixels do not change; JPEG keeps full quality.
void TestPlotExport::imageQuality()
{
    QFETCH(QString, format);
    const QByteArray name = format.toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(name)
        || !QImageWriter::supportedImageFormats().contains("bmp"))
        QSKIP("the image writer lacks this format");
    QTemporaryDir dir;
    std::unique_ptr<QChart> chart(barChart("Quality"));
    const QString reference = dir.filePath("a.bmp");
    const QString path = dir.filePath("a." + format);
    // 100 x 80 mm at 150 dpi: 590.6 x 472.4 pixels.
    QVERIFY(!exportChart(chart.get(), reference, 100, 80, 150).error);
    const Outcome outcome = exportChart(chart.get(), path, 100, 80, 150);
    QVERIFY2(!outcome.error, qPrintable(outcome.message));

    // The BMP holds the pixels unchanged, so it serves as the reference for the other format,
    // exported from the same chart at the same size.
    const QImage pixels(reference, "bmp");
    QCOMPARE(pixels.size(), QSize(591, 472));
    const QByteArray written = contentsOf(path);
    // JPEG changes pixels, so they can't be compared with the reference. Encoding the reference at
    // quality 100 must give the same bytes instead; a lower quality in the export would give
    // others.
    if (format == QLatin1String("jpg")) {
        QCOMPARE(written, encoded(pixels, name, 100));
        return;
    }
    // Two images are equal only if their pixel formats match too, and the two readers may choose
    // different ones, so both are converted first.
    const QImage readBack = QImage::fromData(written, name.constData());
    QCOMPARE(readBack.convertToFormat(QImage::Format_RGB32),
        pixels.convertToFormat(QImage::Format_RGB32));
    // For PNG, quality 100 means no compression. At 3 bytes a pixel, 591 x 472 pixels would take
    // about 837 kB, and the export would have to stay below a quarter of that, about 209 kB.
    const QByteArray uncompressed = encoded(pixels, name, 100);
    QVERIFY(!uncompressed.isEmpty());
    QVERIFY2(written.size() * 4 < uncompressed.size(),
        qPrintable(QStringLiteral("%1 bytes against %2 uncompressed")
                       .arg(written.size())
                       .arg(uncompressed.size())));
}

void TestPlotExport::titleKeepsItsShareOfThePage_data()
{
    QTest::addColumn<bool>("view");
    QTest::newRow("chart") << false;
    QTest::newRow("view") << true;
}

// Text scales with the page: at 150 and at 1200 dpi the title takes the same share of the height.
void TestPlotExport::titleKeepsItsShareOfThePage()
{
    QFETCH(bool, view);
    QTemporaryDir dir;
    std::unique_ptr<QChart> owned(lineChart("Share of the page"));
    // Background and legend are hidden so that the first band of ink from the top is the title and
    // nothing else.
    owned->setBackgroundVisible(false);
    owned->legend()->hide();
    QFont font = owned->titleFont();
    font.setPointSize(18);
    owned->setTitleFont(font);
    std::unique_ptr<QChartView> shown;
    // The view takes over the chart, so it is released from the first pointer; held by both, it
    // would be deleted twice. From then on owned is empty and the chart is reached through the
    // view.
    if (view) {
        shown = std::make_unique<QChartView>(owned.release());
        shown->resize(640, 480);
    }
    QChart *chart = view ? shown->chart() : owned.get();

    // Filled in the order of the loop: shares[0] is for 150 dpi, shares[1] for 1200 dpi.
    QVector<double> shares;
    for (const int dpi : { 150, 1200 }) {
        const QString stem = dir.filePath(QString::number(dpi));
        const Outcome image = view
            ? exportView(QPointer<QChartView>(shown.get()), stem + ".png", 180, 120, dpi)
            : exportChart(chart, stem + ".png", 180, 120, dpi);
        QVERIFY2(!image.error, qPrintable(image.message));
        const Outcome pdf = view
            ? exportView(QPointer<QChartView>(shown.get()), stem + ".pdf", 180, 120, dpi)
            : exportChart(chart, stem + ".pdf", 180, 120, dpi);
        QVERIFY2(!pdf.error, qPrintable(pdf.message));

        const QImage picture(stem + ".png");
        // 180 mm / 25.4 * dpi and 120 mm / 25.4 * dpi, rounded.
        QCOMPARE(picture.size(),
            QSize(int(std::lround(180 / 25.4 * dpi)), int(std::lround(120 / 25.4 * dpi))));
        // 0 would mean that nothing was drawn, and a quarter of the height or more that the band
        // had run on from the title into the plot.
        const int title = firstInkBandHeight(picture);
        QVERIFY2(title > 0 && title < picture.height() / 4, qPrintable(QString::number(title)));
        shares.append(double(title) / picture.height());

        // 180 mm / 25.4 * 72 = 510.24 pt, 120 mm -> 340.16 pt, whatever the resolution.
        const QList<QByteArray> box = mediaBox(contentsOf(stem + ".pdf"));
        QCOMPARE(box.size(), 4);
        QVERIFY2(std::abs(box.at(2).toDouble() - 510.24) < 0.5, box.at(2).constData());
        QVERIFY2(std::abs(box.at(3).toDouble() - 340.16) < 0.5, box.at(3).constData());
        // Keeps both files for looking at, under names such as chart_150.png and view_1200.pdf.
        if (qEnvironmentVariableIsSet("CORVALA_KEEP_EXPORTS")) {
            const QString kept
                = QDir(qEnvironmentVariable("CORVALA_KEEP_EXPORTS"))
                      .filePath(QStringLiteral("%1_%2").arg(QTest::currentDataTag()).arg(dpi));
            QFile::copy(stem + ".png", kept + ".png");
            QFile::copy(stem + ".pdf", kept + ".pdf");
        }
    }
    // The tolerance is relative, 5 % of the share at 150 dpi. Bands are counted in whole rows, and
    // at 150 dpi, where 18 pt make 37.5 pixels, a single row is already a few per cent of the
    // title.
    QVERIFY2(std::abs(shares[1] / shares[0] - 1) < 0.05,
        qPrintable(QStringLiteral("%1 against %2").arg(shares[1]).arg(shares[0])));
}

void TestPlotExport::viewFormRendersTheWholePlot()
{
    QTemporaryDir dir;
    const QString viewPath = dir.filePath("view.png");
    const QString chartPath = dir.filePath("chart.png");
    auto *view = new QChartView(barChart("Shown"));
    std::unique_ptr<QChartView> owner(view);
    view->resize(400, 300);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view, HangGuard::ms));
    // Exposure alone doesn't mean that the chart has been fitted to the window. Waiting for a
    // width above 300 of the 400 makes sure that the geometry noted next is the settled one.
    QTRY_VERIFY_WITH_TIMEOUT(view->chart()->geometry().width() > 300, HangGuard::ms);

    const QRectF shown = view->chart()->geometry();
    // 203 mm at 100 dpi = 799.2 px, 152 mm = 598.4 px (as above).
    const Outcome viewed = exportView(QPointer<QChartView>(view), viewPath, 203, 152, 100);
    QVERIFY2(!viewed.error, qPrintable(viewed.message));
    // The probe lays the chart out; the window's own keeps the layout it has on screen.
    QCOMPARE(view->chart()->geometry(), shown);

    // A second chart of the same content, exported without a view, shows what the whole plot looks
    // like at this size.
    std::unique_ptr<QChart> chart(barChart("Shown"));
    const Outcome charted = exportChart(chart.get(), chartPath, 203, 152, 100);
    QVERIFY2(!charted.error, qPrintable(charted.message));

    QImage fromView, fromChart;
    QVERIFY(fromView.load(viewPath));
    QVERIFY(fromChart.load(chartPath));
    QCOMPARE(fromView.size(), QSize(799, 598));
    QCOMPARE(fromView.size(), fromChart.size());
    // The same plot drawn at the same size puts its ink in the same places; a stretched top-left
    // quarter would not.
    const QVector<double> a = inkPerQuadrant(fromView);
    const QVector<double> b = inkPerQuadrant(fromChart);
    for (int q = 0; q < 4; ++q)
        QVERIFY2(std::abs(a[q] - b[q]) < 0.05,
            qPrintable(QStringLiteral("quadrant %1: %2 against %3").arg(q).arg(a[q]).arg(b[q])));
}

// The export dialog pre-fills view pixels / dpi * 25.4 mm; exported at that dpi, the image has
// about the view's pixels and must look like the view, not like a chart squeezed onto 60 pt.
void TestPlotExport::sizeFromTheViewGivesWhatIsOnScreen()
{
    QTemporaryDir dir;
    std::unique_ptr<QChart> owned(lineChart("What the view shows"));
    owned->setBackgroundVisible(false);
    owned->legend()->hide();
    auto *view = new QChartView(owned.release());
    std::unique_ptr<QChartView> owner(view);
    // Without a frame the chart gets the full 1024 x 680, as the last check expects. The white
    // brush keeps the view's own background from counting as ink.
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(Qt::white);
    view->resize(1024, 680);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view, HangGuard::ms));
    QTRY_VERIFY_WITH_TIMEOUT(view->chart()->geometry().width() > 1000, HangGuard::ms);
    const QImage shown = view->grab().toImage();
    // Taken as a share of the height, the title on screen can be compared with a picture of
    // another height.
    const double shownShare = double(firstInkBandHeight(shown)) / shown.height();
    QVERIFY2(shownShare > 0.0 && shownShare < 0.25, qPrintable(QString::number(shownShare)));

    // 1024 / 1200 * 25.4 = 21.67 -> 21 mm, 680 -> 14.39 -> 14 mm; at 1200 dpi 992.1 x 661.4 px.
    const QString path = dir.filePath("prefilled.png");
    const Outcome outcome = exportView(QPointer<QChartView>(view), path, 21, 14, 1200);
    QVERIFY2(!outcome.error, qPrintable(outcome.message));
    const QImage picture(path);
    QCOMPARE(picture.size(), QSize(992, 661));
    // The title's rows, scaled by 661 / 680, within two rows of antialiasing; squeezed onto the
    // page in points it took about six times as many.
    const int title = firstInkBandHeight(picture);
    // A title of 28 rows out of 680 on screen, for example, is expected to take 28 / 680 * 661 =
    // 27.2 rows in the picture.
    const double expected = shownShare * picture.height();
    QVERIFY2(std::abs(title - expected) <= 2.0,
        qPrintable(QStringLiteral("%1 rows against %2 on screen").arg(title).arg(expected)));

    // The view keeps its own layout.
    QCOMPARE(view->chart()->geometry(), QRectF(0, 0, 1024, 680));
}

void TestPlotExport::viewClosedBeforeTheExport()
{
    QTemporaryDir dir;
    auto *view = new QChartView(lineChart("Gone"));
    // The guarded pointer turns null when the view is deleted, which is how the export can tell
    // that there is no plot left; a plain pointer would dangle.
    const QPointer<QChartView> guarded(view);
    delete view;
    const Outcome outcome = exportView(guarded, dir.filePath("a.png"), 100, 80, 300);
    QVERIFY(outcome.error);
    QCOMPARE(outcome.message, failure(dir.filePath("a.png"), "no plot on show"));
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestPlotExport::largeImageIsOneDrawing_data()
{
    QTest::addColumn<bool>("view");
    QTest::addColumn<bool>("polar");
    QTest::addColumn<int>("dpi");
    // 180 mm / 25.4 * 300 = 2125.98, 120 mm -> 1417.32: three million pixels.
    QTest::newRow("chart, 300 dpi") << false << false << 300;
    QTest::newRow("view, 300 dpi") << true << false << 300;
    // 180 / 25.4 * 97 = 687.40, 120 -> 458.27.
    QTest::newRow("chart, 97 dpi") << false << false << 97;
    // The record keeps no chart type; the export must not draw a polar chart flat.
    QTest::newRow("polar chart, 97 dpi") << false << true << 97;
    QTest::newRow("polar view, 97 dpi") << true << true << 97;
}

// A large image is the same, pixel for pixel, as the chart drawn onto it in one go.
void TestPlotExport::largeImageIsOneDrawing()
{
    QFETCH(bool, view);
    QFETCH(bool, polar);
    QFETCH(int, dpi);
    QTemporaryDir dir;
    const QString path = dir.filePath("large.png");
    // Called twice, for the chart to export and for the reference, so that both have the same
    // content but share no layout.
    const auto chartOfRow = [polar] { return polar ? polarChart("Large") : barChart("Large"); };
    std::unique_ptr<QChart> owned(chartOfRow());
    std::unique_ptr<QChartView> shown;
    if (view) {
        shown = std::make_unique<QChartView>(owned.release());
        shown->resize(400, 300);
    }
    QChart *chart = view ? shown->chart() : owned.get();
    const Outcome outcome = view
        ? exportView(QPointer<QChartView>(shown.get()), path, 180, 120, dpi)
        : exportChart(chart, path, 180, 120, dpi);
    QVERIFY2(!outcome.error, qPrintable(outcome.message));

    QImage image;
    QVERIFY(image.load(path));
    // Rounded to whole pixels: 2126 x 1417 at 300 dpi and 687 x 458 at 97 dpi.
    const QSize pixels(int(std::lround(180 / 25.4 * dpi)), int(std::lround(120 / 25.4 * dpi)));
    QCOMPARE(image.size(), pixels);
    // dpi / 0.0254, rounded.
    QCOMPARE(image.dotsPerMeterX(), int(std::lround(dpi / 0.0254)));
    QVERIFY(distinctPixelValues(image) > 1);

    // The same chart, new and laid out in points: 180 mm / 25.4 * 72 = 510.24, 120 mm -> 340.16,
    // in the export's own arithmetic (pixels of 72 / dpi points), since the last tick of an axis
    // at the plot area's edge comes and goes with the last bit of its width. A view's page is laid
    // out around the view's chart when that is larger.
    const double inches = 0.03937007874015748;
    QSizeF points(180 * inches * dpi * (72.0 / dpi), 120 * inches * dpi * (72.0 / dpi));
    if (view) {
        const QSizeF least = chart->effectiveSizeHint(Qt::MinimumSize)
                                 .expandedTo(QSizeF(shown->viewport()->size()));
        // One factor for both sides keeps the page's proportions, and 1.0 keeps it from shrinking.
        // For a 400 x 300 viewport the ratios are 0.78 and 0.88, so the page grows only if the
        // chart's minimum size asks for it; 640 x 480 would give 1.25 and 1.41, and 1.41 would be
        // used.
        points
            *= std::max({ 1.0, least.width() / points.width(), least.height() / points.height() });
    }
    std::unique_ptr<QChart> same(chartOfRow());
    const QImage reference = drawnInOneGo(same.get(), QRectF(QPointF(0, 0), points), pixels);
    // The reference is ARGB32, and images of different formats are never equal, whatever their
    // pixels.
    image = image.convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(image == reference, qPrintable("rows differing: " + differingRows(image, reference)));
}

// The view closes while the probe draws: the probe has the chart's record, and the file is
// written whole.
void TestPlotExport::viewClosedWhileDrawing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.png");
    auto *view = new QChartView(barChart("Closing"));
    const QPointer<QChartView> guarded(view);
    // Deletes the view if a check returns early while it is still open. Once the view has been
    // closed the guarded pointer is null, and deleting null does nothing.
    const auto stillOpen = qScopeGuard([&guarded] { delete guarded.data(); });
    view->resize(400, 300);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view, HangGuard::ms));
    QTRY_VERIFY_WITH_TIMEOUT(view->chart()->geometry().width() > 300, HangGuard::ms);
    Outcome outcome;
    // 180 x 120 mm at 300 dpi: 2126 x 1417 pixels, as above.
    whileTheProbeDraws(
        dir.path(),
        [&] {
            // The exporter lives only inside this call and reports through the two pointers, so
            // outcome must outlive it.
            ExportPlotToFile exporter(
                nullptr, guarded, path, 180, 120, 300, &outcome.error, &outcome.message);
        },
        [&](QThread *) { delete guarded.data(); });
    // Checked first, because with the view still open the rest would say nothing about closing it.
    QVERIFY(!guarded);
    QVERIFY2(!outcome.error, qPrintable(outcome.message));
    QCOMPARE(QImage(path).size(), QSize(2126, 1417));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList("a.png"));
}

// An empty reason marks the row that must succeed.
void TestPlotExport::workerLines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("png") << "a.png" << QString();
    QTest::newRow("unknown suffix") << "a.foo"
                                    << "unsupported file format \"foo\"";
}

void TestPlotExport::workerLines()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    auto view = std::make_unique<QChartView>(lineChart("Plot title"));
    view->resize(400, 300);
    // The worker gets a pointer to these parameters, and they point to the view, so both are kept
    // here until the run is over.
    ExportPlotWorkerClass::Parameters parameters;
    parameters.path = dir.filePath(name);
    parameters.chartView = view.get();
    parameters.heightInMillimeters = 80;
    parameters.widthInMillimeters = 100;
    parameters.dpi = 300;
    parameters.chartTitle = QStringLiteral("Plot title");
    const QString error = reason.isEmpty() ? QString() : failure(parameters.path, reason);
    const RecordedRun run = runRecorded(new ExportPlotWorkerClass(nullptr, &parameters), {}, true);
    QVERIFY(run.finished);
    QCOMPARE(run.title, QStringLiteral("Export plot"));
    // Compared word for word and in this order, so a change to the worker's log texts has to be
    // made here too, spelling included.
    QStringList expected {
        QStringLiteral("path to file: \"") + parameters.path + '"',
        QStringLiteral("plot to export: \"Plot title\""),
        QStringLiteral("height in millimeters: 80"),
        QStringLiteral("width in millimeters: 100"),
        QStringLiteral("resolution in dotch per inch: 300"),
    };
    QCOMPARE(run.linesOfType(LogListModel::Parameter), expected);
    // The same for both rows: a failed export must also stop the progress that it started.
    QCOMPARE(run.progress, QStringList({ "start 0 Exporting plot 0 0", "stop 0" }));
    QCOMPARE(
        run.linesOfType(LogListModel::Error), error.isEmpty() ? QStringList() : QStringList(error));
    // The file exists exactly when no error is expected, so the unknown suffix must leave nothing
    // behind.
    QCOMPARE(QFileInfo::exists(parameters.path), error.isEmpty());
    if (error.isEmpty()) {
        QImage image;
        QVERIFY(image.load(parameters.path));
        // 100 / 25.4 * 300 = 1181.1 and 80 / 25.4 * 300 = 944.9, rounded.
        QCOMPARE(image.size(), QSize(1181, 945));
    }
}

// Widgets and charts need a QApplication, which this macro creates before it runs the tests. The
// moc file is included below because the class with Q_OBJECT is defined in a source file and not
// in a header.
QTEST_MAIN(TestPlotExport)
#include "tst_plotexport.moc"
