/*
 * Holds the steps that correlation tests can share: pairing the input, checking and clamping a
 * coefficient, and turning it into a p-value, a Fisher z' and a confidence interval. The functions
 * keep no state between calls, apart from one constant normal quantile.
 */
#include "correlationfunctions.h"

#include "distributions.h"

#include <cmath>
#include <limits>

namespace CorrelationFunctions {

TestDescriptors descriptors(const QString &name, bool rankedBased)
{
    TestDescriptors d;
    d.nameOfStatisticalTest = name;
    d.testDescriptiveLabels = QStringList {
        QStringLiteral("Fisher's z' transformation"),
        QStringLiteral("Standard error Fisher's z' transformation"), name,
        QStringLiteral("Lower bound 95% confidence interval of ") + name,
        QStringLiteral("Upper bound 95% confidence interval of ") + name,
        QStringLiteral("Significance (2-tailed)")
    };
    d.sampleDescriptiveLabels = QStringList { QStringLiteral("Count") };
    d.rankedBased = rankedBased;
    d.nameOfEffectSize = QStringLiteral("Fisher's z' transformation");
    d.effectSizeTransformation = BaseStatisticalTest::FisherZTransformation;
    d.hasEffectSize = true;
    d.nameOfTransformedEffectSize = QStringLiteral("Fisher's z' transformation");
    d.maximumNumberOfSamples = 1;
    // Four items are the fewest for which standardErrorOfFisherZ() is finite: it gives 1 for 4 and
    // infinity for 3.
    d.minimumNumberOfItemsPerSample = 4;
    d.minimumNumberOfSamples = 1;
    return d;
}

bool isConstant(const QVector<double> &values)
{
    const double *begin = values.constData();
    const double *end = begin + values.size();
    for (const double *value = begin; value != end; ++value) {
        // An empty vector counts as constant. A NaN equals nothing, itself included, so a vector
        // that holds one never does.
        if (!(*value == *begin))
            return false;
    }
    return true;
}

bool holdsNaN(const QVector<double> &values)
{
    for (const double value : values)
        if (std::isnan(value))
            return true;
    return false;
}

double clampCoefficient(double r)
{
    // Rounding can push a coefficient just past 1 in size. NaN fails both comparisons and is
    // returned unchanged.
    if (r > 1.0)
        return 1.0;
    if (r < -1.0)
        return -1.0;
    return r;
}

double pValueOfCoefficient(double r, int n)
{
    if (std::isnan(r))
        return std::numeric_limits<double>::quiet_NaN();
    // Two pairs always give r = +-1 and carry no evidence.
    const double degreesOfFreedom = n - 2.0;
    if (!(degreesOfFreedom > 0.0))
        return std::numeric_limits<double>::quiet_NaN();
    // The factored form loses less precision than 1 - r * r when r is close to 1 or -1.
    const double denominator = (1.0 - r) * (1.0 + r);
    // A perfect correlation would divide by zero, so it gets the smallest normal double as its
    // p-value.
    if (!(denominator > 0.0))
        return std::numeric_limits<double>::min();
    // With r = 0.5 and n = 27 this is 0.5 * sqrt(25 / 0.75), about 2.89.
    double t = r * std::sqrt(degreesOfFreedom / denominator);
    if (std::isinf(t))
        t = std::copysign(std::numeric_limits<double>::max(), t);
    return Distributions::studentTTwoSidedPValue(t, degreesOfFreedom);
}

double fisherZ(double r)
{
    double q = (1.0 + r) / (1.0 - r);
    // At r = 1 the quotient is infinite; the replacement gives a finite z' of about 354.9.
    if (q == std::numeric_limits<double>::infinity())
        q = std::numeric_limits<double>::max();
    return 0.5 * std::log(q);
}

double standardErrorOfFisherZ(int n)
{
    return 1.0 / std::sqrt(n - 3.0);
}

QVector<QVariant> coefficientDescriptiveValues(double z, double standardError, double r)
{
    static const double quantile = 1.4142135623730950488 * Distributions::erfcInverse(0.05);
    const double w = quantile * standardError;
    // Exponentiating twice the bound and taking (e - 1) / (e + 1) is the inverse of fisherZ(). For
    // z = 0.549 and a standard error of 0.2 the interval runs from about 0.16 to 0.74.
    const double lower = std::exp(2.0 * (z - w));
    double upper = std::exp(2.0 * (z + w));
    // Infinity over infinity would be NaN; with the largest double the upper bound becomes 1.
    if (upper == std::numeric_limits<double>::infinity())
        upper = std::numeric_limits<double>::max();
    // Same order as the first five labels in descriptors(); the p-value, the sixth, is left to the
    // caller.
    return { z, standardError, r, (lower - 1.0) / (lower + 1.0), (upper - 1.0) / (upper + 1.0) };
}

void keepPairs(const QVector<double> &x, const QVector<double> &y, bool dropInfinite,
    QVector<double> &keptX, QVector<double> &keptY)
{
    // The outputs are emptied before the inputs are read, so they must not be the same vectors as
    // x and y.
    keptX.clear();
    keptY.clear();
    const int count = qMin(x.size(), y.size());
    keptX.reserve(count);
    keptY.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double xi = x.at(i);
        const double yi = y.at(i);
        // A pair goes as a whole, so the outputs stay equally long and aligned. NaN is dropped in
        // both modes, infinities only with dropInfinite.
        const bool drop = dropInfinite ? !(std::isfinite(xi) && std::isfinite(yi))
                                       : (std::isnan(xi) || std::isnan(yi));
        if (drop)
            continue;
        keptX.append(xi);
        keptY.append(yi);
    }
}

} // namespace CorrelationFunctions
