/*
 * Applies the limits of the header to single values: tick counts, label formats, text sizes, fonts
 * and log axis ranges. The functions keep no state and need no order of calls.
 */
#include "plotvaluebounds.h"

#include <QFont>
#include <QtGlobal>

#include <cmath>

namespace PlotValueBounds {

// With t ticks and m minor ticks in each gap there are t + (t - 1) * m lines. For 101 ticks,
// (10000 - 101) / 100 gives 98, so 9901 lines. Below two ticks there is no gap and the divisor
// would not be positive, so the cap is returned.
int largestMinorTickCount(int tickCount)
{
    if (tickCount < 2)
        return PlotValueBounds::tickCount;
    return qBound(0, (gridLines - tickCount) / (tickCount - 1), PlotValueBounds::tickCount);
}

int largestTickCount(int minorTickCount)
{
    // t + (t - 1) * m lines: t = (lines + m) / (m + 1).
    const int minor = qMax(0, minorTickCount);
    return qBound(2, (gridLines + minor) / (minor + 1), tickCount);
}

bool isNumberFormat(const QString &format)
{
    int conversions = 0;
    const int n = format.size();
    for (int i = 0; i < n; ++i) {
        if (format.at(i) != QLatin1Char('%'))
            continue;
        ++i;
        if (i < n && format.at(i) == QLatin1Char('%'))
            continue;
        while (i < n && QStringLiteral("-+ #0").contains(format.at(i)))
            ++i;
        int digits = 0;
        // isDigit also accepts digits of other scripts, which printf does not read; hence the
        // ASCII test.
        while (i < n && format.at(i).isDigit() && format.at(i).unicode() < 128) {
            ++i;
            ++digits;
        }
        if (digits > 2)
            return false;
        if (i < n && format.at(i) == QLatin1Char('.')) {
            ++i;
            digits = 0;
            while (i < n && format.at(i).isDigit() && format.at(i).unicode() < 128) {
                ++i;
                ++digits;
            }
            if (digits > 2)
                return false;
        }
        // A lone '%' at the end also stops here. The loop's own ++i steps over an accepted letter.
        if (i >= n || !QStringLiteral("difFeEgG").contains(format.at(i)))
            return false;
        if (++conversions > 1)
            return false;
    }
    return true;
}

QString notANumberFormat(const QString &format)
{
    return QLatin1Char('"') + format
        + QStringLiteral("\" is not a number format this program accepts");
}

bool fitsFontSize(int characters, double fontSize)
{
    return double(characters) * qMax(1.0, fontSize) <= pointSizeTimesLength;
}

double logAxisTicks(double base, double min, double max)
{
    // The negated comparisons also turn away NaN.
    if (!(base > 0.0) || base == 1.0 || !(min > 0.0) || !(max > min))
        return 0.0;
    // From 1 to 1000 in base 10: 3 + 1 = 4 ticks. A base below 1 has a negative logarithm, hence
    // the abs.
    return std::abs(std::log(max / min) / std::log(base)) + 1.0;
}

double fontSize(const QFont &font)
{
    return font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize());
}

} // namespace PlotValueBounds
