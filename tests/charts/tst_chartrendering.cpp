/*
 * Each data row holds a function that builds one chart through buildInWorkerThread, and the test
 * calls it, renders the result and checks that the picture is not one flat colour. The rows pair
 * ordinary data with edge cases for the same chart classes: no items, a single item, NaN, equal
 * values and all zeros. The pictures are not compared with stored ones, so a row shows that a
 * chart can be built and drawn, not that it is drawn correctly. Meta types are registered once,
 * before the first row runs.
 */
#include "barchart.h"
#include "boxandwhiskerschart.h"
#include "chartbuildrun.h"
#include "chartimage.h"
#include "histogramchart.h"
#include "mainwindowmetatypes.h"
#include "piechart.h"
#include "scatterchart_genomicmappingonxaxis_homosapiens.h"
#include "scatterchart_genomicmappingrankonxaxis_homosapiens.h"
#include "scatterchart_rankonxaxis.h"

#include <QDir>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QtTest>

#include <cmath>
#include <limits>

QT_CHARTS_USE_NAMESPACE

typedef std::function<QSharedPointer<QChart>()> MakeChart;
// Lets QtTest keep the function in a QVariant, which the "make" column and QFETCH need.
Q_DECLARE_METATYPE(MakeChart)

typedef QVector<int> Ints;
typedef QVector<double> Vec;
typedef QVector<Vec> Vectors;

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Spreads the items in order over the numbers 1 to 24 by integer division. With 240 items each
// number gets ten: f = 9 gives 1 + 216 / 240 = 1, f = 10 gives 1 + 240 / 240 = 2, and f = 239
// gives 24. With 0 items the loop never runs, so nothing is divided by zero.
Ints genome(int items)
{
    Ints chromosomes;
    for (int f = 0; f < items; ++f)
        chromosomes.append(1 + f * 24 / items);
    return chromosomes;
}
} // namespace

class TestChartRendering : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rendersSomething_data();
    void rendersSomething();
};

void TestChartRendering::initTestCase()
{
    registerMainWindowMetaTypes();
}

void TestChartRendering::rendersSomething_data()
{
    // The column holds functions, not charts: all rows are set up before the first one is tested,
    // and a chart is built only when its own row runs.
    QTest::addColumn<MakeChart>("make");

    // The lambda is wrapped in MakeChart because the row value must have the column's type. The
    // values hold one inner vector per set, "s" and "t", with one number for each of the three
    // categories.
    QTest::newRow("bar") << MakeChart([] {
        return buildInWorkerThread<BarChart>(QString("Bars"), QStringList { "c1", "c2", "c3" },
            QStringList { "s", "t" }, Vectors { { 1, 2, 3 }, { 3, 1, 2 } },
            QAbstractSeries::SeriesTypeBar);
    });
    QTest::newRow("bar, horizontal stacked, NaN") << MakeChart([] {
        return buildInWorkerThread<BarChart>(QString("Horizontal"), QStringList { "c1", "c2" },
            QString("s"), Vec { NaN, 2 }, QAbstractSeries::SeriesTypeHorizontalStackedBar);
    });
    QTest::newRow("bar, no set") << MakeChart([] {
        return buildInWorkerThread<BarChart>(QString("No set"), QStringList {}, QStringList {},
            Vectors {}, QAbstractSeries::SeriesTypePercentBar);
    });
    QTest::newRow("histogram") << MakeChart([] {
        Vectors values(2);
        for (int k = 0; k < 200; ++k) {
            // The first set stays within -1 to 1 and the second within -0.3 to 0.7, so both fit
            // the -1.0 to 1.0 passed below.
            values[0].append(std::sin(k * 0.37) * std::sin(k * 0.11));
            values[1].append(std::cos(k * 0.23) * 0.5 + 0.2);
        }
        return buildInWorkerThread<HistogramChart>(
            QString("Histogram"), QStringList { "s", "t" }, values, 20, -1.0, 1.0, false);
    });
    // The only value is NaN, and the limits are NaN too, so neither the data nor the arguments
    // offer a number to base a range on.
    QTest::newRow("histogram, no number") << MakeChart([] {
        return buildInWorkerThread<HistogramChart>(
            QString("No number"), Vec { NaN }, 0, NaN, NaN, true);
    });
    QTest::newRow("box") << MakeChart([] {
        // The outer level follows the first name list, the next level the second, and the
        // innermost holds the raw values. So 100 belongs to "a" and "s0", far from the 1 to 4
        // beside it.
        const QVector<Vectors> data { { { 1, 2, 3, 4, 100 }, { 2, 3, 3, 5, 9 } },
            { { 0, 1, 2, 2, 3 }, { 4, 5, 6, 7, 8 } } };
        return buildInWorkerThread<BoxAndWhiskersChart>(
            QString("Boxes"), QStringList { "a", "b" }, QStringList { "s0", "s1" }, data);
    });
    // One box has no values at all; the other has three equal ones, so its spread is zero.
    QTest::newRow("box, empty and equal") << MakeChart([] {
        return buildInWorkerThread<BoxAndWhiskersChart>(QString("Degenerate boxes"),
            QStringList { "a" }, QStringList { "empty", "equal" },
            QVector<Vectors> { { {}, { 5, 5, 5 } } });
    });
    QTest::newRow("rank scatter") << MakeChart([] {
        QVector<Ints> ranks(2);
        Vectors values(2);
        for (int r = 1; r <= 100; ++r) {
            // Index 0 takes the even ranks and index 1 the odd ones, in the order of the names
            // "even" and "odd" below; each gets 50 points.
            ranks[r % 2].append(r);
            values[r % 2].append(std::sin(r * 0.1) * r);
        }
        return buildInWorkerThread<ScatterChart_RankOnXAxis>(QString("Ranks"),
            QStringList { "even", "odd" }, ranks, values, QChart::ChartTypeCartesian);
    });
    QTest::newRow("rank scatter, polar") << MakeChart([] {
        Ints ranks;
        Vec values;
        for (int r = 1; r <= 50; ++r) {
            ranks.append(r);
            values.append(r % 7);
        }
        return buildInWorkerThread<ScatterChart_RankOnXAxis>(
            QString("Polar"), ranks, values, QChart::ChartTypePolar);
    });
    // With a single point, the data span no width on either axis.
    QTest::newRow("rank scatter, one point") << MakeChart([] {
        return buildInWorkerThread<ScatterChart_RankOnXAxis>(
            QString("One point"), Ints { 1 }, Vec { 3 }, QChart::ChartTypeCartesian);
    });
    QTest::newRow("genomic rank") << MakeChart([] {
        const Ints chromosomes = genome(240);
        Ints ranks;
        Vec values;
        for (int r = 1; r <= chromosomes.size(); ++r) {
            ranks.append(r);
            // Ranks start at 1 but the list at 0, hence r - 1. The added term lifts the values by
            // 0.1 per chromosome number, from 0.1 up to 2.4.
            values.append(std::cos(r * 0.3) + chromosomes.at(r - 1) * 0.1);
        }
        return buildInWorkerThread<ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens>(
            QString("Genomic rank"), chromosomes, ranks, values, QChart::ChartTypeCartesian);
    });
    QTest::newRow("genomic rank, one item") << MakeChart([] {
        return buildInWorkerThread<ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens>(
            QString("One item"), Ints { 7 }, Ints { 1 }, Vec { 2 }, QChart::ChartTypeCartesian);
    });
    QTest::newRow("genomic position, separate y axes") << MakeChart([] {
        const Ints chromosomes = genome(120);
        Vec positions;
        Vectors x(2);
        Vectors y(2);
        for (int f = 0; f < chromosomes.size(); ++f) {
            // Positions keep rising: by 1e6 within a chromosome and by 6e6 where the number
            // changes, as from 9e6 at f = 4 to 15e6 at f = 5. The last is therefore the largest,
            // 239e6, and can serve as the upper end below.
            positions.append(f * 1.0e6 + chromosomes.at(f) * 5.0e6);
            x[f % 2].append(positions.last());
            // Series "a" stays within -1 to 1 while "b" runs from 10 to 1190, scales too far apart
            // to read on one shared y axis.
            y[f % 2].append(f % 2 ? f * 10.0 : std::sin(f * 0.2));
        }
        return buildInWorkerThread<ScatterChart_GenomicMappingOnXAxis_HomoSapiens>(
            QString("Genomic position"), chromosomes, positions, 0.0, positions.last(),
            QStringList { "a", "b" }, x, y, QChart::ChartTypeCartesian, true);
    });
    QTest::newRow("genomic position, no item") << MakeChart([] {
        return buildInWorkerThread<ScatterChart_GenomicMappingOnXAxis_HomoSapiens>(
            QString("No item"), Ints {}, Vec {}, 0.0, 1.0, Vec {}, Vec {}, QChart::ChartTypePolar,
            false);
    });
    // "A" and "B" each come twice and not side by side, so equal names cannot be found by
    // comparing neighbours only.
    QTest::newRow("pie, nested") << MakeChart([] {
        return buildInWorkerThread<PieChart>(QString("Nested pie"),
            QStringList { "A", "B", "A", "C", "B" }, QStringList { "a1", "b1", "a2", "c1", "b2" },
            Vec { 1, 2, 1, 3, 0.5 });
    });
    QTest::newRow("pie, plain") << MakeChart([] {
        return buildInWorkerThread<PieChart>(
            QString("Plain pie"), QStringList {}, QStringList { "x", "y", "z" }, Vec { 1, 2, 3 });
    });
    // The values sum to zero, so a slice's share of the total would be 0 / 0.
    QTest::newRow("pie, all zero") << MakeChart([] {
        return buildInWorkerThread<PieChart>(
            QString("Zero pie"), QStringList { "A", "B" }, QStringList { "a", "b" }, Vec { 0, 0 });
    });
}

void TestChartRendering::rendersSomething()
{
    QFETCH(MakeChart, make);

    // The shared pointer is held to the end of the test, as the rendering gets only the raw
    // pointer.
    const QSharedPointer<QChart> chart = make();
    QVERIFY(chart);
    const QImage image = render(chart.data());
    QCOMPARE(image.size(), QSize(800, 600));
    // A blank picture has exactly one pixel value, so even the rows without data must draw
    // something.
    QVERIFY(distinctPixelValues(image) > 1);

    // For a look by eye: CORVALA_CHART_IMAGES=<directory> keeps the pictures.
    const QString directory = qEnvironmentVariable("CORVALA_CHART_IMAGES");
    // The directory must already exist, since saving an image does not create it. The row's name
    // becomes the file name, so row names should stay unique and valid as file names.
    if (!directory.isEmpty())
        image.save(QDir(directory).filePath(QString(QTest::currentDataTag()) + ".png"));
}

QTEST_MAIN(TestChartRendering)
#include "tst_chartrendering.moc"
