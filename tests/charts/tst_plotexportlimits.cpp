#include "mainwindowmetatypes.h"
#include "plotexportrun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtCharts/QChart>
#include <QtTest>

#include <memory>

QT_CHARTS_USE_NAMESPACE

// What no image or page of the format can be is refused with a line before anything is
// written; the sizes just inside each bound are written.
class TestPlotExportLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sizes_data();
    void sizes();
};

void TestPlotExportLimits::initTestCase()
{
    registerMainWindowMetaTypes();
}

void TestPlotExportLimits::sizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("dpi");
    // Empty when the file is written.
    QTest::addColumn<QString>("reason");

    QTest::newRow("zero width") << "a.png" << 0 << 80 << 300
                                << "a size of 0 x 80 mm is not positive";
    QTest::newRow("negative height")
        << "a.png" << 100 << -5 << 300 << "a size of 100 x -5 mm is not positive";
    QTest::newRow("zero, pdf") << "a.pdf" << 0 << 0 << 300 << "a size of 0 x 0 mm is not positive";
    // 1 mm / 25.4 * 1 dpi = 0.04 pixels a side.
    QTest::newRow("below a pixel") << "a.png" << 1 << 1 << 1 << "an image of 0 x 0 pixels is empty";
    // Empty on one side only: 1 mm / 25.4 * 10 dpi = 0.39 pixels, 1000000 mm -> 393700.8.
    QTest::newRow("empty across, long down")
        << "a.png" << 1 << 1000000 << 10 << "an image of 0 x 393701 pixels is empty";
    QTest::newRow("long across, empty down, jpg")
        << "a.jpg" << 1000000 << 1 << 10 << "an image of 393701 x 0 pixels is empty";
    // 1500 mm / 25.4 * 300 = 17716.5 pixels a side: 17717^2 = 313,892,089 pixels.
    QTest::newRow("beyond 250 megapixels")
        << "a.png" << 1500 << 1500 << 300
        << "an image of 17717 x 17717 pixels is too large, at most 250 megapixels are allowed";
    // 6000 mm / 25.4 * 300 = 70866.1 and 10 mm -> 118.1: 8.4 megapixels, too wide for JPG only.
    QTest::newRow("beyond JPG's side")
        << "a.jpg" << 6000 << 10 << 300
        << "an image of 70866 x 118 pixels is larger than JPG allows, at most 65500 pixels a side";
    QTest::newRow("beyond JPG's side, jpeg")
        << "a.jpeg" << 10 << 6000 << 300
        << "an image of 118 x 70866 pixels is larger than JPG allows, at most 65500 pixels a side";
    // 5547 mm / 25.4 * 300 = 65515.7: JPEG's 16 bits would hold it, the JPEG library does not.
    QTest::newRow("between the library's and JPEG's side")
        << "a.jpg" << 5547 << 10 << 300
        << "an image of 65516 x 118 pixels is larger than JPG allows, at most 65500 pixels a side";
    QTest::newRow("as wide as PNG") << "a.png" << 6000 << 10 << 300 << "";
    // 5545 mm / 25.4 * 300 = 65492.1: within the 65500 pixels the JPEG library writes.
    QTest::newRow("within JPG's side") << "a.jpg" << 5545 << 10 << 300 << "";
    // 200 inches are 5080 mm.
    QTest::newRow("beyond 200 inches, pdf")
        << "a.pdf" << 5081 << 100 << 72
        << "a page of 5081 x 100 mm is larger than PDF viewers show, at most 200 inches (5080 mm) "
           "a side";
    QTest::newRow("200 inches, pdf") << "a.pdf" << 100 << 5080 << 72 << "";
}

void TestPlotExportLimits::sizes()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, dpi);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    std::unique_ptr<QChart> chart(lineChart(QStringLiteral("Expression")));
    chart->resize(400, 300);
    const Outcome outcome = exportChart(chart.get(), path, width, height, dpi);
    if (!reason.isEmpty()) {
        QVERIFY(outcome.error);
        QCOMPARE(outcome.message, failure(path, reason));
        QVERIFY(QDir(dir.path()).isEmpty());
        return;
    }
    QVERIFY2(!outcome.error, qPrintable(outcome.message));
    QVERIFY(QFile::exists(path));
    if (!name.endsWith(QLatin1String(".pdf"))) {
        const QImage image(path);
        QCOMPARE(image.size(), QSize(qRound(width / 25.4 * dpi), qRound(height / 25.4 * dpi)));
    }
}

QTEST_MAIN(TestPlotExportLimits)
#include "tst_plotexportlimits.moc"
