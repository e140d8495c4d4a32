/*
 * Charts built by hand are put through two checks: the text that names what a chart draws, and the
 * verdict on a chart's serialized bytes. The cost test runs once per data row; each row carries
 * only a kind number and the expected text, and the chart is built from that number inside the
 * test. The verdict test serializes one of the same charts and runs the bytes whole, then cut
 * short. Since the texts are compared exactly, changing a chart's points, names or visibility
 * means recounting its row.
 */
#include "chartcheck.h"
#include "chartrecords.h"

#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtTest>

#include <memory>

using namespace QtCharts;

namespace {

// Passed about as a plain int, because the "kind" column is declared int and QtTest wants each row
// value to have exactly its column's type.
enum Kind { TwoScatters, WidePen, PointLabels, LabelledBars, Slices, Boxes, Empty };

std::unique_ptr<QChart> makeChart(int kind)
{
    auto chart = std::make_unique<QChart>();
    switch (kind) {
    case TwoScatters:
        // Series 0 gets 3 points and series 1 gets 2, so the totals are 5 points in 2 series.
        for (int s = 0; s < 2; ++s) {
            auto *series = new QScatterSeries;
            series->setName(QStringLiteral("s%1").arg(s));
            series->setMarkerSize(10.0);
            for (int i = 0; i < 3 - s; ++i)
                series->append(i, i);
            chart->addSeries(series);
        }
        // Returns before the legend is hidden below, which is how this kind alone keeps its 2
        // legend entries.
        return chart;
    case WidePen: {
        auto *series = new QLineSeries;
        series->append(1.0, 2.0);
        // pen() returns a copy, so the widened pen has to be set back on the series.
        QPen pen = series->pen();
        pen.setWidthF(1000.0);
        series->setPen(pen);
        chart->addSeries(series);
        break;
    }
    case PointLabels: {
        auto *series = new QScatterSeries;
        for (int i = 0; i < 4; ++i)
            series->append(i, -i);
        series->setPointLabelsFormat(QStringLiteral("@xPoint, @yPoint"));
        series->setPointLabelsVisible(true);
        chart->addSeries(series);
        break;
    }
    case LabelledBars: {
        auto *series = new QBarSeries;
        for (int s = 0; s < 2; ++s) {
            auto *set = new QBarSet(QStringLiteral("b%1").arg(s));
            *set << 1 << 2 << 3;
            series->append(set);
        }
        series->setLabelsVisible(true);
        chart->addSeries(series);
        break;
    }
    case Slices: {
        auto *series = new QPieSeries;
        series->append(QStringLiteral("a"), 1);
        series->append(QStringLiteral("b"), 2);
        // Only the third slice shows its label: 3 slices but 1 slice label.
        series->append(QStringLiteral("c"), 3)->setLabelVisible(true);
        chart->addSeries(series);
        break;
    }
    case Boxes: {
        auto *series = new QBoxPlotSeries;
        series->append(new QBoxSet(1, 2, 3, 4, 5));
        series->append(new QBoxSet(2, 3, 4, 5, 6));
        chart->addSeries(series);
        break;
    }
    default:
        break;
    }
    // With the legend hidden, the expected texts of these kinds mention no legend entries.
    chart->legend()->hide();
    return chart;
}

} // namespace

class TestChartCheck : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs a test with its rows by the _data suffix, so both must be renamed together.
    void costNamesWhatTheChartDraws_data();
    void costNamesWhatTheChartDraws();
    void bytesAreCheckedByTheProbe();
};

void TestChartCheck::costNamesWhatTheChartDraws_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("cost");
    // Counted by hand from what each chart is given; a visible legend has one entry per series.
    QTest::newRow("two scatters") << int(TwoScatters)
                                  << "5 points in 2 series, markers of 10 px, 2 legend entries";
    QTest::newRow("wide pen") << int(WidePen) << "1 point, pens of 1000 px";
    // "@xPoint, @yPoint" at 13 characters a number: 13 + 2 + 13; Qt's default marker is 15.
    QTest::newRow("point labels") << int(PointLabels)
                                  << "4 points, markers of 15 px, 4 point labels of up to 28 "
                                     "characters";
    QTest::newRow("labelled bars") << int(LabelledBars) << "6 bars in 2 bar sets, 6 bar labels";
    QTest::newRow("slices") << int(Slices) << "3 slices, 1 slice label";
    QTest::newRow("boxes") << int(Boxes) << "2 boxes";
    QTest::newRow("empty") << int(Empty) << "nothing but its axes and title";
}

void TestChartCheck::costNamesWhatTheChartDraws()
{
    QFETCH(int, kind);
    QFETCH(QString, cost);
    // The temporary chart lives until the whole comparison ends, so it outlasts the call that
    // reads it.
    QCOMPARE(ChartCheck::costOf(*makeChart(kind)), cost);
}

// The probe reads the bytes handed over; its line names no file.
void TestChartCheck::bytesAreCheckedByTheProbe()
{
    const QByteArray bytes = PlotFile::bytes(*makeChart(TwoScatters));
    const PlotCheck::Verdict plain = PlotCheck::run(bytes, QStringLiteral("chart"), QSize(1200, 800));
    QVERIFY2(plain.accepted, qPrintable(plain.reason));
    QCOMPARE(plain.reason, QString());

    // The same bytes cut after the first 60 must be refused, with a reason that speaks of the
    // record.
    const PlotCheck::Verdict cut
        = PlotCheck::run(bytes.left(60), QStringLiteral("chart"), QSize(1200, 800));
    QVERIFY(!cut.accepted);
    QCOMPARE(cut.reason, QStringLiteral("damaged or incomplete record"));
}

QTEST_MAIN(TestChartCheck)
#include "tst_chartcheck.moc"
