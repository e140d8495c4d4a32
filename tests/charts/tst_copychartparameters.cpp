/*
 * Pins down what CopyChartParameters takes from a template chart and what it leaves alone in the
 * target chart. Each test builds both charts, saves the records that must not change, runs
 * copyTemplate and then compares the target's properties or its serialized records. The expected
 * rule is that series, axes and the sets or slices inside a series pair up by position, and that
 * series and axes must also have the same type; a target object without a partner keeps its style.
 * Data such as points, bar values and categories stays with the target, while axis ranges and the
 * labels of paired sets and slices come from the template.
 */
#include "chartbuildrun.h"
#include "chartrecords.h"
#include "copychartparameters.h"
#include "mainwindowmetatypes.h"
#include "seriesrecords.h"

#include <QDataStream>
#include <QDateTime>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QCandlestickSeries>
#include <QtCharts/QCandlestickSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <memory>

QT_CHARTS_USE_NAMESPACE

namespace {

// The plot-file record of an object: an independent account of every styled property.
template <typename T> QByteArray record(const T &object)
{
    // The stream writes straight into the byte array, so two objects compare equal when their
    // operator<< writes the same bytes. A property which that operator does not write would go
    // unnoticed here.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << object;
    return bytes;
}

// Copies from a worker thread, as the plot commands do, and checks that the template is only read.
void copyTemplate(QChart *to, QChart *from)
{
    // The whole template chart is serialized before and after the copy, so a change to any
    // property in its plot bytes fails the test. A failing QCOMPARE here leaves only this helper;
    // the calling test goes on to its own checks but is still reported as failed.
    const QByteArray before = PlotFile::bytes(*from);
    // The copier lives only inside the lambda, so the copy has to be complete by the end of its
    // lifetime. The lambda captures the chart pointers by reference and the next line reads the
    // template, so both rely on this call returning only after the worker has finished.
    runInWorkerThread([&] { CopyChartParameters copier(nullptr, to, from); });
    QCOMPARE(PlotFile::bytes(*from), before);
}

// The points are the same on each call, so a second series from here can serve as the expected
// value for points that must not change. The caller has to hand the series to a chart or an area
// series.
QLineSeries *lineSeries(const QString &name)
{
    auto *series = new QLineSeries;
    series->setName(name);
    series->append({ QPointF(0, 1), QPointF(1, 2), QPointF(2, 0) });
    return series;
}

// Makes one set per label, each holding 1, 2, 3, so sets differ only by label until a test changes
// them. The series takes ownership of the sets appended to it.
QBarSeries *barSeries(const QStringList &labels)
{
    auto *series = new QBarSeries;
    for (const QString &label : labels) {
        auto *set = new QBarSet(label);
        *set << 1 << 2 << 3;
        series->append(set);
    }
    return series;
}

using Chart = std::unique_ptr<QChart>;

} // namespace

class TestCopyChartParameters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QTestLib runs initTestCase once before the other slots, so the types are registered
        // before the first copy starts on a worker thread.
        registerMainWindowMetaTypes();
    }

    // One template series faces two target series: index 0 has a partner and index 1 has none. The
    // first must take pen, opacity and point visibility but keep its own name and points.
    void seriesWithoutPartnerKeepTheirStyle()
    {
        // The charts own what is added to them, so the raw series and axis pointers in these tests
        // stay valid until the unique_ptrs go out of scope.
        Chart from(new QChart), to(new QChart);
        QLineSeries *styled = lineSeries(QStringLiteral("template"));
        styled->setPen(QPen(Qt::red, 3));
        styled->setOpacity(0.25);
        styled->setPointsVisible(true);
        from->addSeries(styled);
        to->addSeries(lineSeries(QStringLiteral("a")));
        to->addSeries(lineSeries(QStringLiteral("b")));
        auto *first = seriesAt<QLineSeries>(to.get(), 0);
        auto *second = seriesAt<QLineSeries>(to.get(), 1);
        // Saved before the copy, since the second series has to come out byte for byte the same.
        const QByteArray secondBefore = record(*second);

        copyTemplate(to.get(), from.get());
        QCOMPARE(first->pen(), QPen(Qt::red, 3));
        QCOMPARE(first->opacity(), 0.25);
        QVERIFY(first->pointsVisible());
        QCOMPARE(first->name(), QStringLiteral("a"));
        QCOMPARE(first->points(), lineSeries(QString())->points());
        QCOMPARE(record(*second), secondBefore);
    }

    // The series at index 0 differ in type, so the bars must stay untouched. The mismatch must not
    // stop the rest: chart properties, legend and axes are still copied.
    void pieTemplateOnBarChart()
    {
        Chart from(new QChart), to(new QChart);
        auto *pie = new QPieSeries;
        pie->append(QStringLiteral("slice"), 1);
        pie->setOpacity(0.2);
        from->addSeries(pie);
        auto *categories = new QBarCategoryAxis;
        // These two categories must not reach the target; only the title and the label angle of
        // this axis may.
        categories->append({ QStringLiteral("p"), QStringLiteral("q") });
        categories->setTitleText(QStringLiteral("Category"));
        categories->setLabelsAngle(45);
        from->addAxis(categories, Qt::AlignBottom);
        auto *values = new QValueAxis;
        values->setRange(20, 30);
        values->setTickCount(7);
        from->addAxis(values, Qt::AlignLeft);
        from->setTitle(QStringLiteral("Template"));
        from->setTitleBrush(QBrush(Qt::blue));
        from->setBackgroundRoundness(7);
        from->setMargins(QMargins(1, 2, 3, 4));
        from->setAnimationOptions(QChart::SeriesAnimations);
        from->setPlotAreaBackgroundBrush(QBrush(Qt::yellow));
        from->legend()->setAlignment(Qt::AlignLeft);
        from->legend()->setFont(QFont(QStringLiteral("Sans"), 17));

        to->setTitle(QStringLiteral("New"));
        to->addSeries(barSeries({ QStringLiteral("x") }));
        // For a bar series this creates a category axis and a value axis. The template's axes were
        // added in that same order, which is what lets them pair by position.
        to->createDefaultAxes();
        auto *toCategories = axisAt<QBarCategoryAxis>(to.get(), 0);
        auto *toValues = axisAt<QValueAxis>(to.get(), 1);
        // Stops the test if the default axes come in another order or type, before the pointers
        // are dereferenced below.
        QVERIFY(toCategories && toValues);
        const QStringList ownCategories = toCategories->categories();
        const QByteArray barsBefore = record(*seriesAt<QBarSeries>(to.get(), 0));

        copyTemplate(to.get(), from.get());
        QCOMPARE(record(*seriesAt<QBarSeries>(to.get(), 0)), barsBefore);
        // The title text belongs to the target, while the brush that paints it comes from the
        // template.
        QCOMPARE(to->title(), QStringLiteral("New"));
        QCOMPARE(to->titleBrush(), QBrush(Qt::blue));
        QCOMPARE(to->backgroundRoundness(), 7.0);
        QCOMPARE(to->margins(), QMargins(1, 2, 3, 4));
        QCOMPARE(to->animationOptions(), QChart::SeriesAnimations);
        QCOMPARE(to->plotAreaBackgroundBrush(), QBrush(Qt::yellow));
        QCOMPARE(record(*to->legend()), record(*from->legend()));
        // The range is copied as it is, not fitted to the data: the axis now runs from 20 to 30
        // although the bars are 1, 2 and 3 high.
        QCOMPARE(record(*toValues), record(*values));
        QCOMPARE(toCategories->categories(), ownCategories);
        QCOMPARE(toCategories->titleText(), QStringLiteral("Category"));
        QCOMPARE(toCategories->labelsAngle(), 45);
    }

    // Two template sets meet three target sets. By index, "a" becomes "x" and "b" becomes "y",
    // while "c" has no partner and keeps its label and style.
    void matchedBarSetsTakeTheTemplateLabels()
    {
        Chart from(new QChart), to(new QChart);
        QBarSeries *template_ = barSeries({ QStringLiteral("x"), QStringLiteral("y") });
        template_->barSets().at(0)->setBrush(QBrush(Qt::red));
        template_->barSets().at(1)->setBrush(QBrush(Qt::green));
        template_->setBarWidth(0.3);
        template_->setLabelsVisible(true);
        from->addSeries(template_);
        from->setTitle(QStringLiteral("Template"));
        QBarSeries *bars
            = barSeries({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
        bars->setName(QStringLiteral("own series"));
        // Changes the first value from 1 to 9 so that it differs from the template's. Without
        // this, a copy that also took the values would go unnoticed, as both series start with 1,
        // 2, 3.
        bars->barSets().at(0)->replace(0, 9);
        to->addSeries(bars);
        to->setTitle(QStringLiteral("Target"));
        const QByteArray thirdBefore = record(*bars->barSets().at(2));

        copyTemplate(to.get(), from.get());
        QStringList labels;
        for (QBarSet *set : bars->barSets())
            labels << set->label();
        QCOMPARE(
            labels, QStringList({ QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("c") }));
        QCOMPARE(bars->barSets().at(0)->brush(), QBrush(Qt::red));
        QCOMPARE(bars->barSets().at(1)->brush(), QBrush(Qt::green));
        QCOMPARE(bars->barSets().at(0)->at(0), 9.0);
        QCOMPARE(record(*bars->barSets().at(2)), thirdBefore);
        QCOMPARE(bars->barWidth(), 0.3);
        QVERIFY(bars->isLabelsVisible());
        // Set labels are replaced, but the name of the series and the title of the chart are not.
        QCOMPARE(bars->name(), QStringLiteral("own series"));
        QCOMPARE(to->title(), QStringLiteral("Target"));
        // What the user sees: the legend names the sets after the template.
        QCOMPARE(to->legend()->markers(bars).at(0)->label(), QStringLiteral("x"));
    }

    // Each row places the template range differently against the target's own 0 to 10. The two
    // rows that do not overlap it would catch a copy that only narrows or widens the existing
    // range.
    void valueAxisTakesTheTemplateRange_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::newRow("above") << 20.0 << 30.0;
        QTest::newRow("below, negative") << -5.0 << -1.0;
        QTest::newRow("inside") << 2.0 << 3.0;
        QTest::newRow("around") << -100.0 << 100.0;
    }
    // Runs once for each row of the data function, with fresh charts each time.
    void valueAxisTakesTheTemplateRange()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        Chart from(new QChart), to(new QChart);
        auto *axis = new QValueAxis;
        axis->setRange(min, max);
        axis->setTickCount(7);
        axis->setMinorTickCount(2);
        axis->setLabelFormat(QStringLiteral("%.1f"));
        axis->setTitleText(QStringLiteral("Template axis"));
        from->addAxis(axis, Qt::AlignLeft);
        auto *own = new QValueAxis;
        own->setRange(0, 10);
        to->addAxis(own, Qt::AlignLeft);

        copyTemplate(to.get(), from.get());
        QCOMPARE(own->min(), min);
        QCOMPARE(own->max(), max);
        QCOMPARE(own->tickCount(), 7);
        QCOMPARE(own->labelFormat(), QStringLiteral("%.1f"));
        // The axis title text is copied, and with it the whole axis record.
        QCOMPARE(record(*own), record(*axis));
    }

    // Three positions are checked: date against date, logarithmic against logarithmic, and value
    // against logarithmic. Only the first two pairs may be copied.
    void typedAxesMatchByPositionAndType()
    {
        Chart from(new QChart), to(new QChart);
        auto *dates = new QDateTimeAxis;
        // UTC makes the range stand for the same instants whatever the time zone of the machine.
        dates->setRange(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC),
            QDateTime(QDate(2020, 6, 1), QTime(0, 0), Qt::UTC));
        dates->setFormat(QStringLiteral("yyyy-MM"));
        dates->setTickCount(4);
        from->addAxis(dates, Qt::AlignBottom);
        auto *logarithmic = new QLogValueAxis;
        logarithmic->setBase(2);
        // With base 2 the range 4 to 64 runs from the second to the sixth power. Base and range
        // both differ from those of a new axis, so equal records below show that they were copied.
        logarithmic->setRange(4, 64);
        logarithmic->setLabelFormat(QStringLiteral("%g"));
        from->addAxis(logarithmic, Qt::AlignLeft);
        auto *unmatched = new QValueAxis;
        unmatched->setRange(5, 6);
        from->addAxis(unmatched, Qt::AlignRight);

        auto *ownDates = new QDateTimeAxis;
        to->addAxis(ownDates, Qt::AlignBottom);
        auto *ownLogarithmic = new QLogValueAxis;
        to->addAxis(ownLogarithmic, Qt::AlignLeft);
        // A log axis where the template has a value axis: different types, left alone.
        auto *otherType = new QLogValueAxis;
        otherType->setRange(1, 1000);
        to->addAxis(otherType, Qt::AlignRight);
        // The range 1 to 1000 is part of this record, so taking the template's 5 to 6 would show
        // up as a difference.
        const QByteArray otherBefore = record(*otherType);

        copyTemplate(to.get(), from.get());
        QCOMPARE(record(*ownDates), record(*dates));
        QCOMPARE(record(*ownLogarithmic), record(*logarithmic));
        QCOMPARE(record(*otherType), otherBefore);
    }

    // The categories are the target's data and stay, but range, tick count and label position are
    // style and are taken over.
    void categoryAxisKeepsItsCategories()
    {
        Chart from(new QChart), to(new QChart);
        auto *axis = new QCategoryAxis;
        axis->append(QStringLiteral("t"), 100);
        axis->setRange(2, 8);
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setTickCount(4);
        from->addAxis(axis, Qt::AlignBottom);
        auto *own = new QCategoryAxis;
        // The order matters, as append only accepts an end value above the previous one: "low"
        // ends at 5 and "high" runs from there to 10.
        own->append(QStringLiteral("low"), 5);
        own->append(QStringLiteral("high"), 10);
        own->setRange(0, 10);
        to->addAxis(own, Qt::AlignBottom);

        copyTemplate(to.get(), from.get());
        QCOMPARE(own->categoriesLabels(),
            QStringList({ QStringLiteral("low"), QStringLiteral("high") }));
        QCOMPARE(own->endValue(QStringLiteral("low")), 5.0);
        // The end value stays 10 even though the copied range stops at 8, so the range only limits
        // what is shown and does not cut the category.
        QCOMPARE(own->endValue(QStringLiteral("high")), 10.0);
        QCOMPARE(own->min(), 2.0);
        QCOMPARE(own->max(), 8.0);
        QCOMPARE(own->tickCount(), 4);
        QCOMPARE(own->labelsPosition(), QCategoryAxis::AxisLabelsPositionOnValue);
    }

    // Covers both directions, because a copy that could only hide or only show the legend would
    // pass one of the rows.
    void legendVisibility_data()
    {
        QTest::addColumn<bool>("targetVisible");
        QTest::addColumn<bool>("templateVisible");
        QTest::newRow("hidden by the builder, template shows it") << false << true;
        QTest::newRow("shown, template hides it") << true << false;
    }
    void legendVisibility()
    {
        QFETCH(bool, targetVisible);
        QFETCH(bool, templateVisible);
        Chart from(new QChart), to(new QChart);
        from->legend()->setVisible(templateVisible);
        from->legend()->setReverseMarkers(true);
        from->legend()->setBorderColor(Qt::magenta);
        to->legend()->setVisible(targetVisible);

        copyTemplate(to.get(), from.get());
        QCOMPARE(to->legend()->isVisible(), templateVisible);
        // Comparing the full record also covers the reversed markers and the border colour set on
        // the template.
        QCOMPARE(record(*to->legend()), record(*from->legend()));
    }

    // Index 0 pairs scatter with scatter, index 1 scatter with line. Both types derive from
    // QXYSeries, but that common base must not be enough for a match.
    void scatterMarkers()
    {
        Chart from(new QChart), to(new QChart);
        for (int i = 0; i < 2; ++i) {
            auto *scatter = new QScatterSeries;
            scatter->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
            scatter->setMarkerSize(12);
            from->addSeries(scatter);
        }
        auto *scatter = new QScatterSeries;
        scatter->append(1, 1);
        to->addSeries(scatter);
        auto *line = lineSeries(QStringLiteral("line"));
        to->addSeries(line);
        const QByteArray lineBefore = record(*line);

        copyTemplate(to.get(), from.get());
        QCOMPARE(scatter->markerShape(), QScatterSeries::MarkerShapeRectangle);
        QCOMPARE(scatter->markerSize(), 12.0);
        // The template series has no points, so a copy that took over its data would leave 0 here
        // instead of 1.
        QCOMPARE(scatter->count(), 1);
        QCOMPARE(record(*line), lineBefore);
    }

    // Covers series made of smaller parts. Both charts add boxes, pie and area in the same order,
    // so the three series pair up and their sets, slices and boundary lines can be checked.
    void boxSetsPieSlicesAndAreasAreStyled()
    {
        Chart from(new QChart), to(new QChart);
        auto *boxes = new QBoxPlotSeries;
        boxes->append(new QBoxSet(1, 2, 3, 4, 5, QStringLiteral("b1")));
        boxes->boxSets().at(0)->setBrush(QBrush(Qt::cyan));
        boxes->setBoxWidth(0.2);
        from->addSeries(boxes);
        auto *pie = new QPieSeries;
        pie->append(QStringLiteral("s1"), 1)->setExploded(true);
        pie->append(QStringLiteral("s2"), 1);
        pie->setHoleSize(0.3);
        from->addSeries(pie);
        auto *area = new QAreaSeries(lineSeries(QString()), lineSeries(QString()));
        area->setBrush(QBrush(Qt::darkGreen));
        // The boundary lines of an area are series of their own, so their styles are set apart
        // from the area's brush and have to be copied separately.
        area->upperSeries()->setPen(QPen(Qt::darkRed, 4));
        area->lowerSeries()->setOpacity(0.5);
        from->addSeries(area);

        auto *ownBoxes = new QBoxPlotSeries;
        ownBoxes->append(new QBoxSet(0, 1, 2, 3, 4, QStringLiteral("u")));
        ownBoxes->append(new QBoxSet(0, 1, 2, 3, 4, QStringLiteral("v")));
        to->addSeries(ownBoxes);
        auto *ownPie = new QPieSeries;
        // The values 5, 6 and 7 all differ from the template's 1, so a slice that took a template
        // value would be noticed.
        ownPie->append(QStringLiteral("one"), 5);
        ownPie->append(QStringLiteral("two"), 6);
        ownPie->append(QStringLiteral("three"), 7);
        to->addSeries(ownPie);
        auto *ownArea = new QAreaSeries(lineSeries(QString()), lineSeries(QString()));
        to->addSeries(ownArea);

        copyTemplate(to.get(), from.get());
        QCOMPARE(ownBoxes->boxSets().at(0)->label(), QStringLiteral("b1"));
        QCOMPARE(ownBoxes->boxSets().at(0)->brush(), QBrush(Qt::cyan));
        QCOMPARE(ownBoxes->boxSets().at(1)->label(), QStringLiteral("v"));
        QCOMPARE(ownBoxes->boxWidth(), 0.2);
        QStringList labels;
        QList<qreal> values;
        for (QPieSlice *slice : ownPie->slices()) {
            labels << slice->label();
            values << slice->value();
        }
        // Two template slices face three: the first two labels are replaced and "three" stays,
        // while all three values are kept.
        QCOMPARE(labels,
            QStringList({ QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("three") }));
        QCOMPARE(values, QList<qreal>({ 5, 6, 7 }));
        QVERIFY(ownPie->slices().at(0)->isExploded());
        QCOMPARE(ownPie->holeSize(), 0.3);
        QCOMPARE(ownArea->brush(), QBrush(Qt::darkGreen));
        QCOMPARE(ownArea->upperSeries()->pen(), QPen(Qt::darkRed, 4));
        QCOMPARE(ownArea->lowerSeries()->opacity(), 0.5);
    }

    // Candlestick series are the exception: even with equal position and type, neither the general
    // properties, opacity and visibility, nor the candlestick's own colour and width are copied.
    void candlestickTakesNothing()
    {
        Chart from(new QChart), to(new QChart);
        auto *template_ = new QCandlestickSeries;
        template_->append(new QCandlestickSet(1, 3, 0, 2, 0));
        template_->setOpacity(0.3);
        template_->setVisible(false);
        template_->setIncreasingColor(Qt::red);
        template_->setBodyWidth(0.2);
        from->addSeries(template_);
        auto *own = new QCandlestickSeries;
        own->append(new QCandlestickSet(1, 3, 0, 2, 0));
        to->addSeries(own);
        // Read after addSeries, since the theme of a chart can recolour a series when it is added.
        const QColor increasing = own->increasingColor();
        const qreal bodyWidth = own->bodyWidth();

        copyTemplate(to.get(), from.get());
        // 1.0 is the default opacity, so the template's 0.3 was not applied.
        QCOMPARE(own->opacity(), 1.0);
        QVERIFY(own->isVisible());
        QCOMPARE(own->increasingColor(), increasing);
        QCOMPARE(own->bodyWidth(), bodyWidth);
    }
};

// Provides main with the application object that the charts need as graphics items. The moc output
// is included below because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestCopyChartParameters)
#include "tst_copychartparameters.moc"
