/*
 * Adds up, in abstract units, what laying out and painting a chart would cost, without laying
 * anything out. estimate() fills one set of tallies: the chart's title first, then each axis
 * through estimateAxis(), then each series through SeriesEstimate, whose overrides receive the
 * counts found by the walk. Labels that Qt would generate from numbers or dates are not built;
 * their lengths are worked out from the range and the format. Costs are kept apart by kind, so the
 * result holds both the total and the costliest kind, which refusal() names in its message.
 * Comparing the total with the budget is left to the caller.
 */
#include "plotlayoutbudget.h"

#include "drawnitems.h"
#include "plotvaluebounds.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QPieSlice>
#include <QtCharts/QValueAxis>

#include <QFont>

#include <algorithm>
#include <cmath>
#include <deque>

using namespace QtCharts;

namespace PlotLayoutBudget {

namespace {

// One kind of thing the chart lays out, summed over the chart.
struct Tally
{
    QString name;
    bool isText = false;
    double units = 0.0;
    qint64 count = 0;
    // The longest text and the largest font are separate maxima and may come from different texts,
    // which is why description() says "up to" for each.
    qint64 longest = 0;
    double largestFont = 0.0;

    // The cost grows with the length times the font size. The factor scales only that part, while
    // the fixed share per text is added unscaled. Rounding up happens per text, before multiplying
    // by the number of texts. Sizes below one point count as one.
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
    // Finds the tally of that name or starts it at zero. The first call for a name settles whether
    // it is text; a later call through the other method doesn't change that.
    Tally &text(const QString &name) { return of(name, true); }
    Tally &items(const QString &name) { return of(name, false); }

    Estimate estimate() const
    {
        Estimate result;
        const Tally *largest = nullptr;
        for (const Tally &tally : d_tallies) {
            result.units += tally.units;
            // Strictly greater, so on a tie the kind met first is named. With no tallies at all,
            // the largest part keeps its defaults.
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
    // Written as a negation so that NaN takes this branch too and never reaches the logarithm.
    if (!(magnitude >= 10.0))
        return 1;
    // For 1234 the logarithm is 3.09, giving 3 + 1 = 4 digits. The largest double has 309 digits;
    // the cap also catches infinity, which can't be converted to int.
    return int(std::min(309.0, std::floor(std::log10(magnitude)) + 1.0));
}

// A value axis' labels without a format: Qt writes each with as many decimals as the tick
// interval needs.
int defaultValueLabelLength(double min, double max, int ticks)
{
    // Refuses an empty, reversed or NaN range and keeps the division below from dividing by zero;
    // such labels count as zero characters long.
    if (!(max > min) || ticks < 2)
        return 0;
    // From 0 to 1 with 5 ticks the interval is 0.25, its logarithm rounds down to -1, and two
    // decimals result. The length is then sign, one digit, point and two decimals: 5. The sign is
    // counted even when no value is negative.
    const double interval = (max - min) / (ticks - 1);
    const double decimals
        = std::max(0.0, -std::floor(std::log10(interval))) + 1.0;
    return 1 + digitsBeforePoint(std::max(std::abs(min), std::abs(max))) + 1
        + int(std::min(decimals, 400.0));
}

// A log axis' labels without a format: the decimals of its smallest power.
int defaultLogLabelLength(double min, double max)
{
    // From 0.002 to 100 the smallest power needs 3 decimals and one is added: 1 + 3 + 1 + 4 = 9
    // characters. A minimum of zero or less has no logarithm and adds no decimals of its own.
    const double small = min > 0.0 ? std::max(0.0, -std::floor(std::log10(min))) : 0.0;
    return 1 + digitsBeforePoint(std::abs(max)) + 1 + int(std::min(small + 1.0, 400.0));
}

// Titles, axes and grid lines are pooled over the chart, but each axis has a label tally of its
// own, so a refusal can name the axis whose labels cost most. Whether the axis is attached selects
// the cost constants, not what is counted.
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
    // This reference is still in use after the next line may have added a tally, so the container
    // must not move its elements when it grows.
    Tally &labels = tallies.text(name + QStringLiteral(" labels"));
    Tally &lines = tallies.items(QStringLiteral("grid lines"));
    // The type reported by the axis is what makes the static casts below valid. A type without a
    // case still counts as an axis, with its title, but adds no labels or lines.
    switch (axis.type()) {
    case QAbstractAxis::AxisTypeCategory: {
        // The getter isn't const in Qt, hence the cast; the axis is only read.
        auto &category = static_cast<const QCategoryAxis &>(axis);
        const QStringList pairs = const_cast<QCategoryAxis &>(category).categoriesLabels();
        for (const QString &label : pairs)
            labels.addText(label.size(), labelSize, 1,
                attached ? categoryPairLabelFactor : axisLabelFactor,
                attached ? perCategoryPair : perCategory);
        // Lines stand at the boundaries, one more than the categories: 3 categories have 4.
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
        // Minor lines lie between neighbouring ticks: 5 ticks with 4 minor ones give 5 + 4 * 4 =
        // 21 lines. The product is taken in 64 bits so that large counts don't overflow int.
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
        // A fraction of a tick counts as a whole one. The cap on the next statement keeps even an
        // infinite count convertible to an integer.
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

// The series' part of the estimate, from the walk the chart check counts with.
class SeriesEstimate : public DrawnItems
{
public:
    SeriesEstimate(Tallies &tallies, const QFont &legendFont)
        : d_tallies(tallies)
        , d_legendSize(PlotValueBounds::fontSize(legendFont))
    {
    }

protected:
    // Runs for its side effect too: asking for a tally creates it, so these kinds exist, at zero,
    // before anything is added to them, and ties are settled in this order.
    void series(const QAbstractSeries &, bool) override
    {
        d_tallies.items(QStringLiteral("series")).add(1, perSeries);
        // The kinds every series has, in the order of the estimate's parts.
        d_tallies.text(QStringLiteral("legend entries"));
        d_tallies.items(QStringLiteral("points"));
        d_tallies.items(QStringLiteral("bars, boxes and slices"));
    }
    void seriesEntry(const QString &name) override
    {
        legendEntry(name, perText);
    }
    void points(qint64 count, double) override
    {
        d_tallies.items(QStringLiteral("points")).add(count, perPoint);
    }
    // The painted share grows with the square of the size: a marker of size 15 pays for 225 pixels
    // on top of the fixed cost of an item.
    void markers(qint64 count, double size) override
    {
        // Each marker is an item of its own, painted at its size.
        d_tallies.items(QStringLiteral("scatter markers"))
            .add(count, perItem + size * size * perMarkerPixel);
    }
    void pointLabels(qint64 count, int length, const QFont &font) override
    {
        d_tallies.text(QStringLiteral("point labels"))
            .addPaintedText(length, PlotValueBounds::fontSize(font), count, perPointLabel);
    }
    // One legend entry stands for the whole set, while bars and, when visible, their labels count
    // once per value.
    void barSet(const QBarSet &set, bool labelsVisible, int labelLength) override
    {
        legendEntry(set.label(), perLegendEntry);
        items().add(set.count(), perBar);
        if (labelsVisible)
            d_tallies.text(QStringLiteral("bar labels"))
                .addPaintedText(labelLength, PlotValueBounds::fontSize(set.labelFont()),
                    set.count(), perBarLabel);
    }
    // Unlike a bar set, a box set is a single box, so each brings one item and one legend entry.
    void box(const QBoxSet &set) override
    {
        legendEntry(set.label(), perText);
        items().add(1, perBox);
    }
    void slice(const QPieSlice &slice) override
    {
        // A slice's label is laid out even while it is hidden.
        legendEntry(slice.label(), perLegendEntry);
        d_tallies.text(QStringLiteral("slice labels"))
            .addText(slice.label().size(), PlotValueBounds::fontSize(slice.labelFont()), 1,
                sliceLabelFactor);
        items().add(1, perItem);
    }

private:
    void legendEntry(const QString &label, double each)
    {
        d_tallies.text(QStringLiteral("legend entries"))
            .addText(label.size(), d_legendSize, 1, legendFactor, each);
    }
    Tally &items()
    {
        return d_tallies.items(QStringLiteral("bars, boxes and slices"));
    }

    // Held by reference and shared with the axes' part, so the tallies must outlive this object.
    Tallies &d_tallies;
    double d_legendSize;
};

} // namespace

// Reads the format as printf does: a plain character or "%%" counts one, a conversion counts the
// larger of its width and its converted length. With "%8.2f kg" and values up to 1234.5, the
// number takes sign, 4 digits, point and 2 decimals, 8 in all, and " kg" makes it 11.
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
        // Width and precision stop at 1000 while all digits are still consumed, so a long run of
        // digits can't overflow int. The test for ASCII is needed because isDigit() accepts digits
        // of other scripts.
        int width = 0;
        while (i < n && format.at(i).isDigit() && format.at(i).unicode() < 128)
            width = std::min(1000, width * 10 + format.at(i++).digitValue());
        // As in printf, 6 applies without a point, and a point with no digits after it means 0.
        int precision = 6;
        if (i < n && format.at(i) == QLatin1Char('.')) {
            ++i;
            precision = 0;
            while (i < n && format.at(i).isDigit() && format.at(i).unicode() < 128)
                precision = std::min(1000, precision * 10 + format.at(i++).digitValue());
        }
        // The exponent is taken at its longest, five characters as in "e+100". A format that ends
        // inside a conversion falls to the last branch like any unlisted letter.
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

// Separators count nine as well, so "hh:mm" is taken as 45 characters.
int dateTimeLength(const QString &format)
{
    // A letter of a pattern gives at most a few characters: "MMMM" a month's name, "t" a zone.
    return 9 * format.size();
}

// The axis and series pointers are dereferenced unchecked and must not be null. An empty attached
// list means every axis is attached; in a shorter list than the axes, value() gives false for
// those beyond its end.
Estimate estimate(const QChart &chart, const QList<QAbstractAxis *> &axes,
    const QList<QAbstractSeries *> &series, const QVector<bool> &attached)
{
    Tallies tallies;
    if (!chart.title().isEmpty())
        tallies.text(QStringLiteral("titles"))
            .addText(chart.title().size(), PlotValueBounds::fontSize(chart.titleFont()));
    for (int i = 0; i < axes.size(); ++i)
        estimateAxis(tallies, *axes.at(i), i, attached.isEmpty() || attached.value(i));
    SeriesEstimate seriesEstimate(tallies, chart.legend()->font());
    for (const QAbstractSeries *each : series)
        seriesEstimate.walk(*each);
    return tallies.estimate();
}

// Only words the message; it doesn't check that the budget was exceeded. The total is capped at
// 9e18, just below the largest qint64, since converting a larger double would be undefined.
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
