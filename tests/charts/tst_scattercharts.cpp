/*
 * Builds scatter charts from small hand-made data and checks the finished QChart: axis types and
 * ranges, category ends, series points and styling, and last the labels that are drawn. A test
 * passes a chart class and its constructor arguments to buildInWorkerThread and gets back a shared
 * QChart, which it then reads through axisAt and seriesAt. The x axis is expected at index 0 and
 * the y axes after it, so the order in which a chart adds its axes is part of what is checked.
 * Data-driven tests take their rows from the slot of the same name ending in _data, whose column
 * names and types must match the QFETCH lines.
 */
#include "chartbuildrun.h"
#include "mainwindowmetatypes.h"
#include "scatterchart_genomicmappingonxaxis_homosapiens.h"
#include "scatterchart_genomicmappingrankonxaxis_homosapiens.h"
#include "scatterchart_rankonxaxis.h"

#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QPolarChart>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <cmath>
#include <limits>

QT_CHARTS_USE_NAMESPACE

typedef QVector<int> Ints;
typedef QVector<double> Vec;
// The nested forms have one inner vector per subset; Ints and Vec hold the data of a single subset
// or of all items. A QVector of a known metatype is itself a metatype, so these work as test data
// columns without a Q_DECLARE_METATYPE.
typedef QVector<QVector<int>> IntVectors;
typedef QVector<Vec> Vectors;

namespace {
// Stands for a missing value. It compares unequal even to itself, so the tests have to find it
// with std::isnan and cannot use QCOMPARE on it.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// "label:end" per category.
QStringList categoriesOf(QCategoryAxis *axis)
{
    QStringList categories;
    // The labels come in axis order, so comparing the lists also checks the order of the
    // categories. QString::number prints an end of 3.0 as 3, which is why the expected strings can
    // be written with whole numbers.
    for (const QString &label : axis->categoriesLabels())
        categories.append(label + ':' + QString::number(axis->endValue(label)));
    return categories;
}

// True if the axis covers minimum to maximum; it may reach further, because the charts widen their
// value axes. The bounds may be equal: for 0 and 0 an axis from -1 to 1 passes, while one from 0
// to 0 fails, having no width to draw on. The finite checks turn away an axis whose ends became
// NaN or infinite from empty or missing values.
bool rangeShows(QValueAxis *axis, double minimum, double maximum)
{
    return std::isfinite(axis->min()) && std::isfinite(axis->max()) && axis->min() < axis->max()
        && axis->min() <= minimum && maximum <= axis->max();
}
} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared.
// There are no data members, so no test depends on what another one left behind.
class TestScatterCharts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rankChart_data();
    void rankChart();
    void rankChartPolar();
    void genomicCategories_data();
    void genomicCategories();
    void genomicAxisAndSeries();
    void positionChartYAxes_data();
    void positionChartYAxes();
    void genomeBandLabelsShown_data();
    void genomeBandLabelsShown();
};

// Qt Test calls this slot by its name, once, before the first test function, so the metatypes are
// registered before any chart is built.
void TestScatterCharts::initTestCase()
{
    registerMainWindowMetaTypes();
}

void TestScatterCharts::rankChart_data()
{
    // ranks and values run in parallel: the outer index picks the subset, the inner one the point.
    // The rank bounds are compared as exact axis ends, the value bounds only as a span that the
    // axis has to include.
    QTest::addColumn<QStringList>("identifiers");
    QTest::addColumn<IntVectors>("ranks");
    QTest::addColumn<Vectors>("values");
    QTest::addColumn<double>("rankMinimum");
    QTest::addColumn<double>("rankMaximum");
    QTest::addColumn<double>("valueMinimum"); // the values the axis must show
    QTest::addColumn<double>("valueMaximum");

    Ints ranks;
    Vec values;
    // Ten points from (1, 0.5) to (10, 5.0). The rank axis is expected to leave one free rank on
    // either side, hence 0 to 11.
    for (int r = 1; r <= 10; ++r) {
        ranks.append(r);
        values.append(r * 0.5);
    }
    QTest::newRow("ranks 1 to 10") << QStringList { "" } << IntVectors { ranks }
                                   << Vectors { values } << 0.0 << 11.0 << 0.5 << 5.0;
    // The NaN at rank 4 gives no point, yet its rank still counts for the axis: ranks 3 and 4 give
    // 2 to 5. The value axis has just the number -1 to go by. The empty subset t must still
    // produce a series, with a count of 0.
    QTest::newRow("two subsets, one empty")
        << QStringList { "s", "t" } << IntVectors { { 3, 4 }, {} } << Vectors { { -1, NaN }, {} }
        << 2.0 << 5.0 << -1.0 << -1.0;
    // A single value has no spread, so the value axis must be widened around 1e6 to pass
    // rangeShows. The rank axis follows the usual margin: 7 gives 6 to 8.
    QTest::newRow("one point") << QStringList { "s" } << IntVectors { { 7 } } << Vectors { { 1e6 } }
                               << 6.0 << 8.0 << 1e6 << 1e6;
    QTest::newRow("zero") << QStringList { "s" } << IntVectors { { 1 } } << Vectors { { 0 } } << 0.0
                          << 2.0 << 0.0 << 0.0;
    // Without points there is nothing to take a range from, and both axes must fall back to
    // something drawable: exactly 0 to 1 for ranks, at least 0 to 1 for values.
    QTest::newRow("no point") << QStringList { "s" } << IntVectors { {} } << Vectors { {} } << 0.0
                              << 1.0 << 0.0 << 1.0;
    // No subset identifier: no series at all, not one empty one.
    QTest::newRow("no subset") << QStringList {} << IntVectors {} << Vectors {} << 0.0 << 1.0 << 0.0
                               << 1.0;
}

void TestScatterCharts::rankChart()
{
    QFETCH(QStringList, identifiers);
    QFETCH(IntVectors, ranks);
    QFETCH(Vectors, values);
    QFETCH(double, rankMinimum);
    QFETCH(double, rankMaximum);
    QFETCH(double, valueMinimum);
    QFETCH(double, valueMaximum);

    const QSharedPointer<QChart> chart = buildInWorkerThread<ScatterChart_RankOnXAxis>(
        QString("ranks"), identifiers, ranks, values, QChart::ChartTypeCartesian);
    QVERIFY(chart);
    QCOMPARE(chart->chartType(), QChart::ChartTypeCartesian);
    // The legend is hidden for exactly one subset. With none it stays visible, since the test is
    // on a size other than 1, not on more than 1.
    QCOMPARE(chart->legend()->isVisible(), values.size() != 1);

    QCOMPARE(chart->axes().size(), 2);
    auto *rankAxis = axisAt<QValueAxis>(chart.data(), 0);
    auto *valueAxis = axisAt<QValueAxis>(chart.data(), 1);
    QVERIFY(rankAxis && valueAxis);
    QCOMPARE(rankAxis->alignment(), Qt::AlignBottom);
    QVERIFY(!rankAxis->isVisible());
    QVERIFY(!rankAxis->isGridLineVisible());
    // QCOMPARE allows doubles a tiny relative difference. Against an expected 0 that tolerance
    // shrinks to nothing, so a minimum of 0 has to be met exactly.
    QCOMPARE(rankAxis->min(), rankMinimum);
    QCOMPARE(rankAxis->max(), rankMaximum);
    QCOMPARE(valueAxis->alignment(), Qt::AlignLeft);
    QVERIFY2(rangeShows(valueAxis, valueMinimum, valueMaximum),
        QByteArray::number(valueAxis->min()) + " " + QByteArray::number(valueAxis->max()));

    QCOMPARE(chart->series().size(), identifiers.size());
    for (int i = 0; i < identifiers.size(); ++i) {
        auto *series = seriesAt<QScatterSeries>(chart.data(), i);
        QVERIFY(series);
        QCOMPARE(series->name(), identifiers.at(i));
        // The order counts here too: the rank axis must be attached before the value axis.
        QCOMPARE(series->attachedAxes(), QList<QAbstractAxis *>({ rankAxis, valueAxis }));
        QCOMPARE(series->markerSize(), 10.0);
        QCOMPARE(series->borderColor(), QColor(Qt::transparent));
        QCOMPARE(series->opacity(), 0.5);
        // Index of the next expected point in the series, which falls behind j whenever a NaN is
        // skipped. For the values -1 and NaN, point 0 is compared, the second is passed over and
        // the count must be 1. The comparison after the loop catches points that should have been
        // left out.
        int numbers = 0;
        for (int j = 0; j < ranks.at(i).size(); ++j) {
            if (std::isnan(values.at(i).at(j)))
                continue;
            QCOMPARE(series->at(numbers), QPointF(ranks.at(i).at(j), values.at(i).at(j)));
            ++numbers;
        }
        QCOMPARE(series->count(), numbers);
    }
}

void TestScatterCharts::rankChartPolar()
{
    // This constructor form takes plain vectors for one subset and no identifiers. The chart type
    // argument decides the class: the cast below succeeds only if a QPolarChart was really
    // created.
    const QSharedPointer<QChart> chart = buildInWorkerThread<ScatterChart_RankOnXAxis>(
        QString("polar"), Ints { 1, 2, 3 }, Vec { 3, 1, 2 }, QChart::ChartTypePolar);
    auto *polar = qobject_cast<QPolarChart *>(chart.data());
    QVERIFY(polar);
    QCOMPARE(
        polar->axisPolarOrientation(polar->axes().at(0)), QPolarChart::PolarOrientationAngular);
    QCOMPARE(polar->axisPolarOrientation(polar->axes().at(1)), QPolarChart::PolarOrientationRadial);
    QVERIFY(!polar->axes().at(0)->isVisible());
    // The margin of one rank holds in polar form as well: ranks 1 to 3 give a maximum of 4.
    QCOMPARE(axisAt<QValueAxis>(polar, 0)->max(), 4.0);

    // The genomic rank chart must put its category axis around the circle and the values along the
    // radius, just as the plain rank chart does with its two value axes.
    const QSharedPointer<QChart> genomic
        = buildInWorkerThread<ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens>(
            QString("genomic polar"), Ints { 1, 2 }, Ints { 1, 2 }, Vec { 3, 1 },
            QChart::ChartTypePolar);
    auto *genomicPolar = qobject_cast<QPolarChart *>(genomic.data());
    QVERIFY(genomicPolar);
    QVERIFY(axisAt<QCategoryAxis>(genomicPolar, 0));
    QCOMPARE(genomicPolar->axisPolarOrientation(genomicPolar->axes().at(0)),
        QPolarChart::PolarOrientationAngular);
    QCOMPARE(genomicPolar->axisPolarOrientation(genomicPolar->axes().at(1)),
        QPolarChart::PolarOrientationRadial);
}

void TestScatterCharts::genomicCategories_data()
{
    // One chromosome number per item, in genome order, with 23 shown as X and 24 as Y. The
    // expected entries have the form that categoriesOf returns.
    QTest::addColumn<Ints>("chromosomes");
    QTest::addColumn<QStringList>("categories"); // of the rank chart
    QTest::addColumn<QStringList>("positionCategories"); // ends as item numbers, 1 … N

    // A category ends at the rank of the first item of the next chromosome; the last at N.
    const QStringList common { "1:3", "2:6", "X:7" };
    // Chromosome 2 starts at item 3, so 1 ends at 3; X starts at item 6, so 2 ends at 6; X is last
    // and ends at N = 7. Both charts agree because the last two items share a chromosome.
    QTest::newRow("1 1 2 2 2 X X") << Ints { 1, 1, 2, 2, 2, 23, 23 } << common << common;
    QTest::newRow("22 22 X X") << Ints { 22, 22, 23, 23 } << QStringList { "22:3", "X:4" }
                               << QStringList { "22:3", "X:4" };
    QTest::newRow("one item") << Ints { 5 } << QStringList { "5:1" } << QStringList { "5:1" };
    QTest::newRow("Y") << Ints { 23, 23, 24, 24 } << QStringList { "X:3", "Y:4" }
                       << QStringList { "X:3", "Y:4" };
    // A chromosome whose only item is the last gets a category one rank wide, past N, in the rank
    // chart; the position chart compares the pairs up to the second-to-last only, so there the
    // last chromosome also covers the one before.
    QTest::newRow("a change at the last item")
        << Ints { 1, 1, 2 } << QStringList { "1:3", "2:4" } << QStringList { "2:3" };
    // With two items there is no pair before the last one to compare, so the position chart has
    // the single category X ending at item 2. The rank chart closes 1 at rank 2 and gives X the
    // extra rank up to 3.
    QTest::newRow("one item per chromosome")
        << Ints { 1, 23 } << QStringList { "1:2", "X:3" } << QStringList { "X:2" };
    // The position chart sees the change from 3 to 4 at item 2 but not the one from 4 to 5 at item
    // 4, so 5 takes over the band of 4 and ends at 4. The rank chart has both, and 5 runs on to 5.
    QTest::newRow("a change at the last item after others") << Ints { 3, 4, 4,
        5 } << QStringList { "3:2", "4:4", "5:5" } << QStringList { "3:2", "5:4" };
    QTest::newRow("no item") << Ints {} << QStringList {} << QStringList {};
}

void TestScatterCharts::genomicCategories()
{
    QFETCH(Ints, chromosomes);
    QFETCH(QStringList, categories);
    QFETCH(QStringList, positionCategories);

    Ints ranks;
    Vec values;
    for (int r = 1; r <= chromosomes.size(); ++r) {
        ranks.append(r);
        values.append(r);
    }
    const QSharedPointer<QChart> chart
        = buildInWorkerThread<ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens>(
            QString("genomic"), chromosomes, ranks, values, QChart::ChartTypeCartesian);
    QVERIFY(chart);
    auto *axis = axisAt<QCategoryAxis>(chart.data(), 0);
    QVERIFY(axis);
    QCOMPARE(categoriesOf(axis), categories);
    if (chromosomes.size() > 1) {
        // The axis reaches the end of the last category, N, or N + 1 past a last one-item
        // chromosome, and a hair beyond it (at most a millionth of its range) that keeps the
        // last label.
        QCOMPARE(axis->min(), 1.0);
        // The part after the colon is the end of the last category. For X:7 the axis may go past 7
        // by at most 6 * 1e-6, but must go past it.
        const double end = categories.last().section(':', 1).toDouble();
        QVERIFY(axis->max() > end && axis->max() - end <= (end - 1.0) * 1e-6);
    } else if (chromosomes.size() == 1) {
        QVERIFY(axis->min() < 1.0 && 1.0 < axis->max()); // widened from [1, 1]
    }

    // The same rule on positions: a category ends at the position of the next chromosome's first
    // item, the last at the position of the last item.
    Vec positions;
    // Item n lies at position 100 * n, so an expected end given as an item number becomes a
    // position when multiplied by 100.
    for (int f = 0; f < chromosomes.size(); ++f)
        positions.append(100.0 * (f + 1));
    // positions is passed twice: first beside the chromosomes, to place the categories, then as
    // the x values of the plotted points.
    const QSharedPointer<QChart> byPosition
        = buildInWorkerThread<ScatterChart_GenomicMappingOnXAxis_HomoSapiens>(QString("genomic"),
            chromosomes, positions, 0.0, 1000.0, positions, values, QChart::ChartTypeCartesian,
            false);
    QVERIFY(byPosition);
    auto *positionAxis = axisAt<QCategoryAxis>(byPosition.data(), 0);
    QVERIFY(positionAxis);
    QStringList atPositions;
    // Rewrites the expected ends from item numbers to positions, for example 2:6 to 2:600, keeping
    // the label and the colon.
    for (const QString &category : qAsConst(positionCategories)) {
        const int separator = category.indexOf(':');
        const int end = category.mid(separator + 1).toInt();
        atPositions.append(category.left(separator + 1) + QString::number(end * 100));
    }
    QCOMPARE(categoriesOf(positionAxis), atPositions);
    // The limits passed in are used as they are, not fitted to the data: with seven items the last
    // position is 700, yet the axis still ends at 1000. This also holds with no item.
    QCOMPARE(positionAxis->min(), 0.0);
    QCOMPARE(positionAxis->max(), 1000.0);
}

void TestScatterCharts::genomicAxisAndSeries()
{
    // The two subsets interleave: s has items 1 and 3, the unnamed one items 2 and 4. Each
    // therefore has a point on both chromosomes, while the categories come from the list of all
    // four items.
    const Ints chromosomes { 1, 1, 2, 2 };
    const QSharedPointer<QChart> rankChart
        = buildInWorkerThread<ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens>(
            QString("genomic"), chromosomes, QStringList { "s", "" },
            IntVectors { { 1, 3 }, { 2, 4 } }, Vectors { { 5, 6 }, { 7, 7 } },
            QChart::ChartTypeCartesian);
    const QSharedPointer<QChart> positionChart
        = buildInWorkerThread<ScatterChart_GenomicMappingOnXAxis_HomoSapiens>(QString("genomic"),
            chromosomes, Vec { 10, 20, 30, 40 }, 0.0, 50.0, QStringList { "s", "" },
            Vectors { { 10, 30 }, { 20, 40 } }, Vectors { { 5, 6 }, { 7, 7 } },
            QChart::ChartTypeCartesian, false);
    // Both charts must look alike, so they share one set of checks. Only the x value of the last
    // point differs: rank 4 in one, position 40 in the other.
    for (const QSharedPointer<QChart> &chart : { rankChart, positionChart }) {
        QVERIFY(chart);
        const double lastX = chart == rankChart ? 4.0 : 40.0;
        QVERIFY(chart->legend()->isVisible());
        QCOMPARE(chart->axes().size(), 2);
        auto *axis = axisAt<QCategoryAxis>(chart.data(), 0);
        auto *valueAxis = axisAt<QValueAxis>(chart.data(), 1);
        QVERIFY(axis && valueAxis);
        QCOMPARE(axis->alignment(), Qt::AlignBottom);
        QVERIFY(axis->shadesVisible());
        QCOMPARE(axis->shadesBrush().color(), QColor(245, 245, 245));
        QCOMPARE(axis->shadesPen().color(), QColor(Qt::transparent));
        QVERIFY(!axis->isGridLineVisible());
        QCOMPARE(axis->titleText(), QString("Genomic mapping"));
        QCOMPARE(valueAxis->alignment(), Qt::AlignLeft);
        QVERIFY(rangeShows(valueAxis, 5.0, 7.0));

        QCOMPARE(chart->series().size(), 2);
        for (int i = 0; i < 2; ++i) {
            auto *series = seriesAt<QScatterSeries>(chart.data(), i);
            QVERIFY(series);
            // An empty identifier has to stay an empty series name. QCOMPARE treats an empty and a
            // null QString as equal.
            QCOMPARE(series->name(), i == 0 ? QString("s") : QString());
            QCOMPARE(series->count(), 2);
            QCOMPARE(series->attachedAxes(), QList<QAbstractAxis *>({ axis, valueAxis }));
            QCOMPARE(series->markerSize(), 5.0);
            QCOMPARE(series->borderColor(), QColor(Qt::transparent));
            QCOMPARE(series->opacity(), 0.5);
        }
        QCOMPARE(seriesAt<QScatterSeries>(chart.data(), 1)->at(1), QPointF(lastX, 7));
    }
}

void TestScatterCharts::positionChartYAxes_data()
{
    QTest::addColumn<bool>("separate");
    QTest::newRow("one y axis for all") << false;
    QTest::newRow("a y axis per subset") << true;
}

void TestScatterCharts::positionChartYAxes()
{
    QFETCH(bool, separate);

    // The three subsets differ so much in scale that an axis fitted to the wrong one is noticed.
    // The NaN leaves 5000 as the only number of c.
    const Vectors values { { 1, 2 }, { 100, 200 }, { NaN, 5000 } };
    const QSharedPointer<QChart> chart
        = buildInWorkerThread<ScatterChart_GenomicMappingOnXAxis_HomoSapiens>(QString("genomic"),
            Ints { 1, 1, 2, 2, 3, 3 }, Vec { 1, 2, 3, 4, 5, 6 }, 0.0, 7.0,
            QStringList { "a", "b", "c" }, Vectors { { 1, 2 }, { 3, 4 }, { 5, 6 } }, values,
            QChart::ChartTypeCartesian, separate);
    QVERIFY(chart);
    // One x axis plus either a single shared y axis or one for each of the three subsets.
    QCOMPARE(chart->axes().size(), separate ? 4 : 2);
    // Every chromosome label is shown, turned upright so that short chromosomes have room.
    QCOMPARE(axisAt<QCategoryAxis>(chart.data(), 0)->labelsAngle(), -90);
    if (!separate) {
        auto *yAxis = axisAt<QValueAxis>(chart.data(), 1);
        QVERIFY(rangeShows(yAxis, 1, 5000));
        QVERIFY(yAxis->titleText().isEmpty());
        QCOMPARE(yAxis->alignment(), Qt::AlignLeft);
        // With a shared axis there is nothing at indexes 2 and 3, so the checks per subset must
        // not be reached.
        return;
    }
    // Left, right, then left again beside the first: no axis lies over another, and each
    // carries its subset's name and colour.
    const Qt::Alignment sides[] = { Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft };
    const QStringList names { "a", "b", "c" };
    // Collects the series colours as plain RGB values; the set ends with three entries only if no
    // two subsets share a colour, without which the coloured axes could not be told apart.
    QSet<QRgb> colours;
    for (int i = 0; i < 3; ++i) {
        auto *yAxis = axisAt<QValueAxis>(chart.data(), i + 1);
        auto *series = seriesAt<QScatterSeries>(chart.data(), i);
        QVERIFY(yAxis && series);
        QCOMPARE(yAxis->alignment(), sides[i]);
        QCOMPARE(series->attachedAxes().last(), yAxis);
        QCOMPARE(yAxis->titleText(), names.at(i));
        QCOMPARE(yAxis->titleBrush().color(), series->color());
        QCOMPARE(yAxis->labelsColor(), series->color());
        QCOMPARE(yAxis->linePenColor(), series->color());
        colours.insert(series->color().rgb());
    }
    QCOMPARE(colours.size(), 3);
    // Each axis spans its own subset, widened to nice numbers, and not the others.
    auto *first = axisAt<QValueAxis>(chart.data(), 1);
    auto *second = axisAt<QValueAxis>(chart.data(), 2);
    auto *third = axisAt<QValueAxis>(chart.data(), 3);
    // The outer limits are the nearest values of the neighbouring subsets: the axis of a stays
    // below 100, that of b between 2 and 5000, that of c above 200. The last one has a single
    // number and so must also be widened to have any length.
    QVERIFY(rangeShows(first, 1, 2) && first->max() < 100);
    QVERIFY(rangeShows(second, 100, 200) && second->min() > 2 && second->max() < 5000);
    QVERIFY(rangeShows(third, 5000, 5000) && third->min() > 200);
}

void TestScatterCharts::genomeBandLabelsShown_data()
{
    QTest::addColumn<bool>("byPosition");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("labels");
    const QStringList lastThree { "22", "X", "Y" };
    QTest::newRow("positions, 800 x 600") << true << QSize(800, 600) << lastThree;
    QTest::newRow("positions, 1200 x 800") << true << QSize(1200, 800) << lastThree;
    // The rank chart writes its labels across: two digits do not fit a band of 40 items here.
    QTest::newRow("ranks, 800 x 600") << false << QSize(800, 600) << QStringList { "X", "Y" };
}

// The last bands of the genome, drawn: each has its label on screen, Y as well as X and 22.
void TestScatterCharts::genomeBandLabelsShown()
{
    QFETCH(bool, byPosition);
    QFETCH(QSize, size);
    QFETCH(QStringList, labels);

    // GRCh37 lengths of 1 to 22, X and Y; Y takes up 1.9 % of the genome, a band narrower than
    // its upright label in both sizes. In ranks it gets 2 items against 40 for the others.
    const double lengths[24]
        = { 249250621, 243199373, 198022430, 191154276, 180915260, 171115067, 159138663, 146364022,
              141213431, 135534747, 135006516, 133851895, 115169878, 107349540, 102531392, 90354753,
              81195210, 78077248, 59128983, 63025520, 48129895, 51304566, 155270560, 59373566 };
    Ints chromosomes;
    Vec positions;
    // Length of the chromosomes already passed, so that positions run on through the whole genome.
    // The total is about 3.1e9, more than a 32-bit int can hold; a double still keeps it exact.
    double start = 0;
    for (int c = 1; c <= 24; ++c) {
        // Two items mark the ends of a band, which is all the position chart needs. For ranks, the
        // width of a band is its number of items, so 40 against 2 makes Y the narrow one. Fewer
        // than 2 would divide by zero below.
        const int items = byPosition ? 2 : c == 24 ? 2 : 40;
        for (int i = 0; i < items; ++i) {
            chromosomes << c;
            // Spreads the items evenly from the first to the last base: i = 0 gives start + 1 and
            // i = items - 1 gives start + length. Chromosome 1 thus ends at 249250621 and 2 begins
            // at 249250622. The lengths are doubles, so the division does not truncate.
            positions << start + 1 + (lengths[c - 1] - 1) * i / (items - 1);
        }
        start += lengths[c - 1];
    }
    Ints ranks;
    for (int r = 1; r <= chromosomes.size(); ++r)
        ranks << r;
    const QSharedPointer<QChart> chart = byPosition
        ? buildInWorkerThread<ScatterChart_GenomicMappingOnXAxis_HomoSapiens>(QString("genome"),
            chromosomes, positions, positions.first(), positions.last(), QStringList { "s" },
            Vectors { positions }, Vectors { positions }, QChart::ChartTypeCartesian, false)
        : buildInWorkerThread<ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens>(
            QString("genome"), chromosomes, ranks, positions, QChart::ChartTypeCartesian);
    QVERIFY(chart);

    // Labels get their final place and visibility when the chart is laid out at a given size, so
    // the chart is put in a scene and sized there; no view is needed.
    QGraphicsScene scene;
    scene.addItem(chart.data());
    chart->setGeometry(0, 0, size.width(), size.height());
    QCoreApplication::processEvents(); // the chart lays itself out on a posted event
    QStringList shown;
    // Scans the items of the scene, children of the chart included, for text. A label counts only
    // if it is visible and lies wholly inside the chart's rectangle, so a clipped one is treated
    // as missing.
    for (QGraphicsItem *item : scene.items())
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item))
            if (text->isVisible()
                && QRectF(QPointF(0, 0), size).contains(text->sceneBoundingRect()))
                shown << text->toPlainText();
    // The scene took ownership with addItem and would delete the chart when it goes out of scope,
    // after which the shared pointer would delete it again. The removal stands before the checks
    // because a failing QVERIFY2 returns at once.
    scene.removeItem(chart.data());
    for (const QString &label : qAsConst(labels))
        QVERIFY2(shown.contains(label),
            qPrintable(label + QStringLiteral(" is not shown: ") + shown.join(" ")));
}

// Supplies main with the application object that text items and posted events need. The moc output
// is included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestScatterCharts)
#include "tst_scattercharts.moc"
