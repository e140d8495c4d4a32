#include "plotlayoutbudget.h"

#include "plotvaluebounds.h"

#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>

#include <QFont>

#include <algorithm>
#include <cmath>
#include <deque>

using namespace QtCharts;

namespace PlotLayoutBudget {

namespace {

// QLocale's shortest form of a double ('g', six digits): sign, digits, point and exponent.
constexpr int numberLength = 13;

// One kind of thing the chart lays out, summed over the chart.
struct Tally
{
    QString name;
    bool isText = false;
    double units = 0.0;
    qint64 count = 0;
    qint64 longest = 0;
    double largestFont = 0.0;

    void addText(qint64 characters, double fontSize, qint64 times = 1, double factor = 1.0,
        double each = perText)
    {
        const double size = std::max(1.0, fontSize);
        // Whole units, so that sums are exact.
        units += double(times)
            * std::ceil(factor * double(characters) * (size + perCharacter) + each);
        count += times;
        longest = std::max(longest, characters);
        largestFont = std::max(largestFont, size);
    }
    // A text painted glyph by glyph at each paint.
    void addPaintedText(qint64 characters, double fontSize, qint64 times, double each = perText)
    {
        const double size = std::max(1.0, fontSize);
        units += double(times)
            * std::ceil(
                double(characters) * (size * size / paintedSizeDivisor + perCharacter) + each);
        count += times;
        longest = std::max(longest, characters);
        largestFont = std::max(largestFont, size);
    }
    void add(qint64 times, double each)
    {
        units += double(times) * std::ceil(each);
        count += times;
    }
    QString description() const
    {
        if (!isText)
            return name + QStringLiteral(": ") + QString::number(count);
        return name + QStringLiteral(": %1 of up to %2 characters at up to %3 points")
                          .arg(count)
                          .arg(longest)
                          .arg(largestFont);
    }
};

class Tallies
{
public:
    Tally &text(const QString &name) { return of(name, true); }
    Tally &items(const QString &name) { return of(name, false); }

    Estimate estimate() const
    {
        Estimate result;
        const Tally *largest = nullptr;
        for (const Tally &tally : d_tallies) {
            result.units += tally.units;
            if (!largest || tally.units > largest->units)
                largest = &tally;
        }
        if (largest) {
            result.largest.what = largest->description();
            result.largest.units = largest->units;
            result.largest.isText = largest->isText;
        }
        return result;
    }

private:
    Tally &of(const QString &name, bool isText)
    {
        for (Tally &tally : d_tallies) {
            if (tally.name == name)
                return tally;
        }
        d_tallies.push_back(Tally());
        d_tallies.back().name = name;
        d_tallies.back().isText = isText;
        return d_tallies.back();
    }

    // Few kinds, in the order met; a deque keeps the references it gave out.
    std::deque<Tally> d_tallies;
};

int digitsBeforePoint(double magnitude)
{
    if (!(magnitude >= 10.0))
        return 1;
    return int(std::min(309.0, std::floor(std::log10(magnitude)) + 1.0));
}

// The placeholders of a label format, each replaced by a number.
int withNumbers(const QString &format, const QStringList &placeholders, int emptyLength)
{
    if (format.isEmpty())
        return emptyLength;
    int length = format.size();
    for (const QString &placeholder : placeholders)
        length += format.count(placeholder) * std::max(0, numberLength - placeholder.size());
    return length;
}

// A value axis' labels without a format: Qt writes each with as many decimals as the tick
// interval needs.
int defaultValueLabelLength(double min, double max, int ticks)
{
    if (!(max > min) || ticks < 2)
        return 0;
    const double interval = (max - min) / (ticks - 1);
    const double decimals
        = std::max(0.0, -std::floor(std::log10(interval))) + 1.0;
    return 1 + digitsBeforePoint(std::max(std::abs(min), std::abs(max))) + 1
        + int(std::min(decimals, 400.0));
}

// A log axis' labels without a format: the decimals of its smallest power.
int defaultLogLabelLength(double min, double max)
{
    const double small = min > 0.0 ? std::max(0.0, -std::floor(std::log10(min))) : 0.0;
    return 1 + digitsBeforePoint(std::abs(max)) + 1 + int(std::min(small + 1.0, 400.0));
}

void estimateAxis(Tallies &tallies, const QAbstractAxis &axis, int index, bool attached)
{
    const double perLine = attached ? perShownGridLine : perGridLine;
    const double labelFactor = attached ? shownAxisLabelFactor : axisLabelFactor;
    const QString name = QStringLiteral("axis %1").arg(index + 1);
    const double labelSize = PlotValueBounds::fontSize(axis.labelsFont());
    if (!axis.titleText().isEmpty())
        tallies.text(QStringLiteral("titles"))
            .addText(axis.titleText().size(), PlotValueBounds::fontSize(axis.titleFont()));
    // An axis is laid out like a series: an item of its own, laid out with all the others.
    tallies.items(QStringLiteral("axes")).add(1, perSeries);
    Tally &labels = tallies.text(name + QStringLiteral(" labels"));
    Tally &lines = tallies.items(QStringLiteral("grid lines"));
    switch (axis.type()) {
    case QAbstractAxis::AxisTypeCategory: {
        auto &category = static_cast<const QCategoryAxis &>(axis);
        const QStringList pairs = const_cast<QCategoryAxis &>(category).categoriesLabels();
        for (const QString &label : pairs)
            labels.addText(label.size(), labelSize, 1,
                attached ? categoryPairLabelFactor : axisLabelFactor,
                attached ? perCategoryPair : perCategory);
        lines.add(pairs.size() + 1, perGridLine);
        break;
    }
    case QAbstractAxis::AxisTypeValue: {
        auto &value = static_cast<const QValueAxis &>(axis);
        const int ticks = value.tickCount();
        const int length = value.labelFormat().isEmpty()
            ? defaultValueLabelLength(value.min(), value.max(), ticks)
            : formattedLength(value.labelFormat(), value.min(), value.max());
        labels.addText(length, labelSize, ticks, labelFactor);
        lines.add(ticks + qint64(std::max(0, ticks - 1)) * value.minorTickCount(), perLine);
        break;
    }
    case QAbstractAxis::AxisTypeBarCategory: {
        auto &bars = static_cast<const QBarCategoryAxis &>(axis);
        const QStringList categories = const_cast<QBarCategoryAxis &>(bars).categories();
        for (const QString &category : categories)
            labels.addText(category.size(), labelSize, 1, labelFactor, perCategory);
        lines.add(categories.size() + 1, perGridLine);
        break;
    }
    case QAbstractAxis::AxisTypeDateTime: {
        auto &dateTime = static_cast<const QDateTimeAxis &>(axis);
        labels.addText(dateTimeLength(dateTime.format()), labelSize, dateTime.tickCount(),
            attached ? shownDateTimeLabelFactor : axisLabelFactor,
            attached ? perShownDateTimeLabel : perText);
        lines.add(dateTime.tickCount(), perLine);
        break;
    }
    case QAbstractAxis::AxisTypeLogValue: {
        auto &log = static_cast<const QLogValueAxis &>(axis);
        const double ticks = std::ceil(PlotValueBounds::logAxisTicks(log.base(), log.min(), log.max()));
        // The reader bounds the ticks before this runs.
        const qint64 count = qint64(std::min(ticks, 1e9));
        const int length = log.labelFormat().isEmpty()
            ? defaultLogLabelLength(log.min(), log.max())
            : formattedLength(log.labelFormat(), log.min(), log.max());
        labels.addText(length, labelSize, count, labelFactor);
        lines.add(count, perLine);
        break;
    }
    default:
        break;
    }
}

void estimatePointLabels(Tallies &tallies, bool visible, const QString &format, const QFont &font,
    qint64 points)
{
    if (!visible || points == 0)
        return;
    const int length = withNumbers(
        format, { QStringLiteral("@xPoint"), QStringLiteral("@yPoint") }, 0);
    tallies.text(QStringLiteral("point labels"))
        .addPaintedText(length, PlotValueBounds::fontSize(font), points, perPointLabel);
}

void estimateSeries(Tallies &tallies, const QAbstractSeries &series, const QFont &legendFont)
{
    tallies.items(QStringLiteral("series")).add(1, perSeries);
    Tally &legend = tallies.text(QStringLiteral("legend entries"));
    const double legendSize = PlotValueBounds::fontSize(legendFont);
    Tally &points = tallies.items(QStringLiteral("points"));
    Tally &items = tallies.items(QStringLiteral("bars, boxes and slices"));
    switch (series.type()) {
    case QAbstractSeries::SeriesTypeLine:
    case QAbstractSeries::SeriesTypeSpline:
    case QAbstractSeries::SeriesTypeScatter: {
        legend.addText(series.name().size(), legendSize, 1, legendFactor);
        auto &xy = static_cast<const QXYSeries &>(series);
        points.add(xy.count(), perPoint);
        estimatePointLabels(tallies, xy.pointLabelsVisible(), xy.pointLabelsFormat(),
            xy.pointLabelsFont(), xy.count());
        if (series.type() == QAbstractSeries::SeriesTypeScatter) {
            // Each marker is an item of its own, painted at its size.
            const double size = static_cast<const QScatterSeries &>(series).markerSize();
            tallies.items(QStringLiteral("scatter markers"))
                .add(xy.count(), perItem + size * size * perMarkerPixel);
        }
        break;
    }
    case QAbstractSeries::SeriesTypeArea: {
        legend.addText(series.name().size(), legendSize, 1, legendFactor);
        auto &area = static_cast<const QAreaSeries &>(series);
        const qint64 count = (area.upperSeries() ? area.upperSeries()->count() : 0)
            + (area.lowerSeries() ? area.lowerSeries()->count() : 0);
        points.add(count, perPoint);
        estimatePointLabels(tallies, area.pointLabelsVisible(), area.pointLabelsFormat(),
            area.pointLabelsFont(), count);
        break;
    }
    case QAbstractSeries::SeriesTypeBar:
    case QAbstractSeries::SeriesTypeStackedBar:
    case QAbstractSeries::SeriesTypePercentBar:
    case QAbstractSeries::SeriesTypeHorizontalBar:
    case QAbstractSeries::SeriesTypeHorizontalStackedBar:
    case QAbstractSeries::SeriesTypeHorizontalPercentBar: {
        auto &bars = static_cast<const QAbstractBarSeries &>(series);
        const int length
            = withNumbers(bars.labelsFormat(), { QStringLiteral("@value") }, numberLength);
        for (const QBarSet *set : bars.barSets()) {
            legend.addText(set->label().size(), legendSize, 1, legendFactor, perLegendEntry);
            items.add(set->count(), perBar);
            if (bars.isLabelsVisible())
                tallies.text(QStringLiteral("bar labels"))
                    .addPaintedText(length, PlotValueBounds::fontSize(set->labelFont()),
                        set->count(), perBarLabel);
        }
        break;
    }
    case QAbstractSeries::SeriesTypeBoxPlot: {
        legend.addText(series.name().size(), legendSize, 1, legendFactor);
        for (const QBoxSet *set : static_cast<const QBoxPlotSeries &>(series).boxSets()) {
            legend.addText(set->label().size(), legendSize, 1, legendFactor);
            items.add(1, perBox);
        }
        break;
    }
    case QAbstractSeries::SeriesTypePie: {
        // A slice's label is laid out even while it is hidden.
        for (const QPieSlice *slice : static_cast<const QPieSeries &>(series).slices()) {
            legend.addText(slice->label().size(), legendSize, 1, legendFactor, perLegendEntry);
            tallies.text(QStringLiteral("slice labels"))
                .addText(slice->label().size(), PlotValueBounds::fontSize(slice->labelFont()), 1,
                    sliceLabelFactor);
            items.add(1, perItem);
        }
        break;
    }
    default:
        legend.addText(series.name().size(), legendSize, 1, legendFactor);
        break;
    }
}

} // namespace

int formattedLength(const QString &format, double min, double max)
{
    const double magnitude = std::max(std::abs(min), std::abs(max));
    int length = 0;
    const int n = format.size();
    for (int i = 0; i < n; ++i) {
        if (format.at(i) != QLatin1Char('%')) {
            ++length;
            continue;
        }
        ++i;
        if (i < n && format.at(i) == QLatin1Char('%')) {
            ++length;
            continue;
        }
        while (i < n && QStringLiteral("-+ #0").contains(format.at(i)))
            ++i;
        int width = 0;
        while (i < n && format.at(i).isDigit() && format.at(i).unicode() < 128)
            width = std::min(1000, width * 10 + format.at(i++).digitValue());
        int precision = 6;
        if (i < n && format.at(i) == QLatin1Char('.')) {
            ++i;
            precision = 0;
            while (i < n && format.at(i).isDigit() && format.at(i).unicode() < 128)
                precision = std::min(1000, precision * 10 + format.at(i++).digitValue());
        }
        int converted = 0;
        const QChar conversion = i < n ? format.at(i) : QChar();
        if (conversion == QLatin1Char('f') || conversion == QLatin1Char('F'))
            converted = 1 + digitsBeforePoint(magnitude) + 1 + precision;
        else if (conversion == QLatin1Char('e') || conversion == QLatin1Char('E'))
            converted = 1 + 1 + 1 + precision + 5;
        else if (conversion == QLatin1Char('g') || conversion == QLatin1Char('G'))
            converted = 1 + 1 + std::max(1, precision) + 5;
        else
            converted = 11;
        length += std::max(width, converted);
    }
    return length;
}

int dateTimeLength(const QString &format)
{
    // A letter of a pattern gives at most a few characters: "MMMM" a month's name, "t" a zone.
    return 9 * format.size();
}

Estimate estimate(const QChart &chart, const QList<QAbstractAxis *> &axes,
    const QList<QAbstractSeries *> &series, const QVector<bool> &attached)
{
    Tallies tallies;
    if (!chart.title().isEmpty())
        tallies.text(QStringLiteral("titles"))
            .addText(chart.title().size(), PlotValueBounds::fontSize(chart.titleFont()));
    for (int i = 0; i < axes.size(); ++i)
        estimateAxis(tallies, *axes.at(i), i, attached.isEmpty() || attached.value(i));
    const QFont legendFont = chart.legend()->font();
    for (const QAbstractSeries *each : series)
        estimateSeries(tallies, *each, legendFont);
    return tallies.estimate();
}

QString refusal(const Estimate &estimate)
{
    return (estimate.largest.isText ? QStringLiteral("the chart's texts are too large to lay out (")
                                    : QStringLiteral("the chart is too large to lay out ("))
        + estimate.largest.what
        + QStringLiteral("; %1 units in all, at most %2)")
              .arg(qint64(std::min(estimate.units, 9e18)))
              .arg(qint64(budget));
}

} // namespace PlotLayoutBudget
