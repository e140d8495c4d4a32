/*
 * Supplies charts of the bar, histogram, box, scatter and pie builders as rows of test data, and
 * can load a finished chart with uncommon settings. A row holds a function, not a chart, so
 * nothing is built until a test calls it. The function then constructs the builder in a worker
 * thread and returns the chart, which outlives the builder through its shared pointer. makeUnusual
 * works on such a finished chart, since it changes only the series and sets already there.
 */
#ifndef BUILTCHARTS_H
#define BUILTCHARTS_H

// Charts of every builder, made as a plot command makes them, for the appearance editor's
// tests; and settings away from Qt's defaults and outside the editors' ranges.

#include "barchart.h"
#include "boxandwhiskerschart.h"
#include "chartbuildrun.h"
#include "histogramchart.h"
#include "piechart.h"
#include "scatterchart_genomicmappingonxaxis_homosapiens.h"
#include "scatterchart_genomicmappingrankonxaxis_homosapiens.h"
#include "scatterchart_rankonxaxis.h"

#include <QLinearGradient>
#include <QPixmap>
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QLegend>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtTest>

#include <functional>

typedef std::function<QSharedPointer<QtCharts::QChart>()> MakeChart;
// The macro specializes a template of Qt's global namespace, so it has to stand outside
// BuiltCharts. Without it the function type could not be a test data column.
Q_DECLARE_METATYPE(MakeChart)

namespace BuiltCharts {

QT_CHARTS_USE_NAMESPACE

typedef QVector<int> Ints;
typedef QVector<double> Vec;
typedef QVector<Vec> Vectors;

inline QBrush gradientBrush()
{
    // The gradient has no single colour, so code that carries over only a brush's colour loses it.
    // The first stop is about half transparent (alpha 128 of 255).
    QLinearGradient gradient(0, 0, 40, 10);
    gradient.setColorAt(0, QColor(10, 200, 30, 128));
    gradient.setColorAt(1, Qt::darkBlue);
    return QBrush(gradient);
}

// A font the font editor cannot show as it is: sized in pixels, demi-bold.
inline QFont pixelFont(int pixels)
{
    QFont font(QStringLiteral("Serif"));
    // A font sized in pixels reports a point size of -1, so reading only the points loses the
    // size.
    font.setPixelSize(pixels);
    font.setWeight(63);
    font.setStyle(QFont::StyleOblique);
    return font;
}

// A pen the pen editor cannot show as it is: a fractional width and a custom dash pattern.
inline QPen unusualPen(double width)
{
    QPen pen(QBrush(QColor(1, 2, 3, 4)), width, Qt::CustomDashLine, Qt::RoundCap, Qt::SvgMiterJoin);
    // Dash lengths count in pen widths: at width 2.5 the dash is 3.75 long and the gap 6.25.
    pen.setDashPattern({ 1.5, 2.5 });
    return pen;
}

// Settings away from Qt's defaults and outside the editors' ranges, on every object that the
// items of the editor edit.
inline void makeUnusual(QChart *chart)
{
    QLegend *legend = chart->legend();
    legend->setAlignment(Qt::AlignHCenter);
    legend->setBackgroundVisible(true);
    legend->setBorderColor(QColor(9, 8, 7, 6));
    legend->setBrush(gradientBrush());
    legend->setFont(pixelFont(19));
    QPixmap texture(3, 2);
    // A new pixmap's contents are undefined until it is filled.
    texture.fill(Qt::red);
    legend->setLabelBrush(QBrush(texture));
    legend->setPen(unusualPen(2.5));
    legend->setReverseMarkers(true);
    legend->setShowToolTips(true);
    legend->setVisible(false);
    // The order is left, top, right, bottom, so the top margin is the negative one.
    chart->setMargins(QMargins(150, -4, 120, 7));
    chart->setBackgroundBrush(gradientBrush());
    chart->setBackgroundPen(unusualPen(150.25));

    for (QAbstractSeries *series : chart->series()) {
        // The base class covers vertical, horizontal and stacked bars alike. Series that match
        // none of the three casts, such as scatter series, stay as built.
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(series)) {
            for (QBarSet *set : bars->barSets()) {
                set->setBrush(gradientBrush());
                set->setPen(unusualPen(150));
                set->setLabelFont(pixelFont(11));
                set->setLabelColor(QColor(0, 0, 0, 0));
            }
        } else if (auto *boxes = qobject_cast<QBoxPlotSeries *>(series)) {
            for (QBoxSet *set : boxes->boxSets()) {
                set->setBrush(gradientBrush());
                set->setPen(unusualPen(2.5));
            }
        } else if (auto *pie = qobject_cast<QPieSeries *>(series)) {
            for (QPieSlice *slice : pie->slices()) {
                slice->setBrush(gradientBrush());
                slice->setPen(unusualPen(2.5));
                // The factor is relative to the pie's radius: at radius 100 the slice moves out by
                // 150, once setExploded below turns it on.
                slice->setExplodeDistanceFactor(1.5);
                slice->setLabelArmLengthFactor(2.0);
                slice->setLabelFont(pixelFont(23));
                slice->setLabelPosition(QPieSlice::LabelInsideNormal);
                slice->setExploded(true);
            }
        }
    }
}

// One row of a "make" column per builder.
inline void addRows()
{

    // The test must have added its one column, of type MakeChart, before these rows are made.
    QTest::newRow("bar") << MakeChart([] {
        // Argument types are deduced, and a bare braced list has none, so each list names its
        // type.
        return buildInWorkerThread<BarChart>(QString("Bars"), QStringList { "c1", "c2", "c3" },
            QStringList { "s", "t" }, Vectors { { 1, 2, 3 }, { 3, 1, 2 } },
            QAbstractSeries::SeriesTypeBar);
    });
    QTest::newRow("bar, horizontal stacked") << MakeChart([] {
        return buildInWorkerThread<BarChart>(QString("Horizontal"), QStringList { "c1", "c2" },
            QString("s"), Vec { 1, 2 }, QAbstractSeries::SeriesTypeHorizontalStackedBar);
    });
    QTest::newRow("histogram") << MakeChart([] {
        return buildInWorkerThread<HistogramChart>(QString("Histogram"), QStringList { "s", "t" },
            Vectors { { 0.1, 0.2, 0.25, 0.7 }, { -0.5, 0.3, 0.9 } }, 4, -1.0, 1.0, false);
    });
    QTest::newRow("box") << MakeChart([] {
        // The worker thread reads this local by reference; buildInWorkerThread returns only after
        // that thread has finished. The 100 lies far outside its neighbours 1 to 4.
        const QVector<Vectors> data { { { 1, 2, 3, 4, 100 }, { 2, 3, 3, 5, 9 } },
            { { 0, 1, 2, 2, 3 }, { 4, 5, 6, 7, 8 } } };
        return buildInWorkerThread<BoxAndWhiskersChart>(
            QString("Boxes"), QStringList { "a", "b" }, QStringList { "s0", "s1" }, data);
    });
    QTest::newRow("rank scatter") << MakeChart([] {
        // The groups differ in length, two and three, and their ranks interleave.
        return buildInWorkerThread<ScatterChart_RankOnXAxis>(QString("Ranks"),
            QStringList { "even", "odd" }, QVector<Ints> { { 2, 4 }, { 1, 3, 5 } },
            Vectors { { 1, 2 }, { 3, 4, 5 } }, QChart::ChartTypeCartesian);
    });
    QTest::newRow("rank scatter, polar") << MakeChart([] {
        return buildInWorkerThread<ScatterChart_RankOnXAxis>(
            QString("Polar"), Ints { 1, 2, 3 }, Vec { 3, 1, 2 }, QChart::ChartTypePolar);
    });
    QTest::newRow("genomic rank") << MakeChart([] {
        return buildInWorkerThread<ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens>(
            QString("Genomic rank"), Ints { 1, 1, 2, 5 }, Ints { 1, 2, 3, 4 }, Vec { 1, 2, 3, 4 },
            QChart::ChartTypeCartesian);
    });
    QTest::newRow("genomic position") << MakeChart([] {
        // The largest position equals the 3.0e8 passed as a bound, so a point on the edge is
        // included.
        return buildInWorkerThread<ScatterChart_GenomicMappingOnXAxis_HomoSapiens>(
            QString("Genomic position"), Ints { 1, 2 }, Vec { 1.0e6, 3.0e8 }, 0.0, 3.0e8,
            QStringList { "a", "b" }, Vectors { { 1.0e6 }, { 3.0e8 } }, Vectors { { 1 }, { 2 } },
            QChart::ChartTypeCartesian, true);
    });
    QTest::newRow("pie, nested") << MakeChart([] {
        // Equal names are not adjacent: A has 1 + 1 = 2, B has 2 + 0.5 = 2.5 and C has 3, of 7.5
        // in all.
        return buildInWorkerThread<PieChart>(QString("Nested pie"),
            QStringList { "A", "B", "A", "C", "B" }, QStringList { "a1", "b1", "a2", "c1", "b2" },
            Vec { 1, 2, 1, 3, 0.5 });
    });
    QTest::newRow("pie, one slice") << MakeChart([] {
        // The empty first list leaves the slice without an outer name.
        return buildInWorkerThread<PieChart>(
            QString("One slice"), QStringList {}, QStringList { "x" }, Vec { 1 });
    });
}

} // namespace BuiltCharts

#endif // BUILTCHARTS_H
