/*
 * Keeps one counter per reason and words the totals as a single warning. ofSamples and ofPairs
 * look again at the input of a result that came out as NaN and return a reason, which is meant for
 * add; being static, they change no counter themselves. Both test the reasons in a fixed order and
 * return the first that applies, so each result has one reason. Tallies gathered separately can be
 * merged with the second add.
 */
#include "notanumbertally.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Indexed by Reason, so the texts must keep the order of the enumeration. The counters are sized
// by OtherReason + 1, so a new reason goes before OtherReason and needs its text at the same place
// here.
const char *const reasonTexts[]
    = { "values not finite", "too few values", "zero variance", "all weights 0", "other reasons" };

} // namespace

void NotANumberTally::add(Reason reason, qint64 count)
{
    d_counts[reason] += count;
}

void NotANumberTally::add(const NotANumberTally &other)
{
    for (std::size_t r = 0; r < d_counts.size(); ++r)
        d_counts[r] += other.d_counts[r];
}

qint64 NotANumberTally::count() const
{
    return std::accumulate(d_counts.cbegin(), d_counts.cend(), qint64(0));
}

QString NotANumberTally::warning(const QString &what, qint64 total, const QString &units) const
{
    if (count() == 0)
        return QString();
    QStringList reasons;
    for (std::size_t r = 0; r < d_counts.size(); ++r)
        if (d_counts[r] > 0)
            reasons << QLatin1String(reasonTexts[r]) + QStringLiteral(": ")
                    + QString::number(d_counts[r]);
    return QStringLiteral("the ") + what + QStringLiteral(" is not a number for ")
        + QString::number(count()) + QStringLiteral(" of ") + QString::number(total)
        + QLatin1Char(' ') + units + QStringLiteral(" (") + reasons.join(QStringLiteral(", "))
        + QLatin1Char(')');
}

NotANumberTally::Reason NotANumberTally::ofSamples(const QVector<double> &values,
    const QVector<unsigned int> &codes, int numberOfSamples, int minimumPerSample)
{
    // One value that is not finite decides the reason, whichever sample it belongs to.
    for (const double value : values)
        if (!std::isfinite(value))
            return ValuesNotFinite;
    QVector<int> counts(numberOfSamples, 0);
    QVector<double> first(numberOfSamples, 0.0);
    QVector<bool> varies(numberOfSamples, false);
    for (int i = 0; i < values.size() && i < codes.size(); ++i) {
        const int s = int(codes.at(i));
        // Codes past the last sample belong to no group, so their values are left out of the
        // counts.
        if (s >= numberOfSamples)
            continue;
        // Comparing with the first value of the sample is enough to find out whether it varies,
        // without computing a variance.
        if (counts.at(s) == 0)
            first[s] = values.at(i);
        else if (values.at(i) != first.at(s))
            varies[s] = true;
        ++counts[s];
    }
    // At least 1, so an empty sample is reported even when the caller asks for no minimum.
    const int minimum = std::max(1, minimumPerSample);
    for (int s = 0; s < numberOfSamples; ++s)
        if (counts.at(s) < minimum)
            return TooFewValues;
    // A sample of one value has passed the minimum and is not blamed for lacking variance.
    for (int s = 0; s < numberOfSamples; ++s)
        if (counts.at(s) >= 2 && !varies.at(s))
            return ZeroVariance;
    return OtherReason;
}

NotANumberTally::Reason NotANumberTally::ofPairs(const QVector<double> &x, const QVector<double> &y,
    bool dropsNaN, bool dropsInfinite, int minimumPairs)
{
    int kept = 0;
    double firstX = 0.0;
    double firstY = 0.0;
    bool xVaries = false;
    bool yVaries = false;
    for (int i = 0; i < x.size() && i < y.size(); ++i) {
        const double a = x.at(i);
        const double b = y.at(i);
        const bool nan = std::isnan(a) || std::isnan(b);
        const bool infinite = std::isinf(a) || std::isinf(b);
        // A pair holding both a NaN and an infinite value is judged as a NaN pair, so dropsNaN
        // alone decides on it.
        if ((nan && !dropsNaN) || (infinite && !nan && !dropsInfinite))
            return ValuesNotFinite;
        if (nan || infinite)
            continue;
        // The first kept pair is the reference for the later ones; the initial zeros are never
        // compared.
        if (kept == 0) {
            firstX = a;
            firstY = b;
        } else {
            xVaries = xVaries || a != firstX;
            yVaries = yVaries || b != firstY;
        }
        ++kept;
    }
    if (kept < std::max(1, minimumPairs))
        return TooFewValues;
    // One constant side suffices: x = 1, 2, 3 with y = 4, 4, 4 gives ZeroVariance. So does a
    // single kept pair if the minimum allows it.
    if (!xVaries || !yVaries)
        return ZeroVariance;
    return OtherReason;
}
