/*
 * Holds the arithmetic that two-sample t tests share and keeps no state between calls. A test
 * first passes its two groups to twoSamples, forms t and the degrees of freedom from the scaled
 * difference and variances, and has twoSidedPValue turn them into a p-value. The member functions
 * of TwoSamples bring means, deviations and Glass's Delta back from the scaled form for the
 * tables. The finished numbers then go through testDescriptiveValues, whose order must match the
 * labels set in descriptors.
 */
#include "ttestfunctions.h"

#include "distributions.h"
#include "mathdescriptives.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace TTestFunctions {

TestDescriptors descriptors(const QString &name, const QString &effectSize,
                            const QString &glassDeltaLabel, const QString &hedgesGLabel)
{
    TestDescriptors d;
    d.nameOfStatisticalTest = name;
    // These sixteen labels are paired by position with the sixteen values testDescriptiveValues
    // returns, so an entry added, removed or moved here needs the same change there.
    d.testDescriptiveLabels = QStringList {
        QStringLiteral("Mean difference"),
        QStringLiteral("Standard error difference"),
        QStringLiteral("Lower bound 95% confidence interval of the difference"),
        QStringLiteral("Upper bound 95% confidence interval of the difference"),
        QStringLiteral("Point-biserial R"),
        QStringLiteral("Eta squared"),
        QStringLiteral("Omega squared"),
        QStringLiteral("Cohen's D"),
        QStringLiteral("Standard error Cohen's D"),
        glassDeltaLabel,
        QStringLiteral("Standard error ") + glassDeltaLabel,
        hedgesGLabel,
        QStringLiteral("Standard error ") + hedgesGLabel,
        QStringLiteral("Student T"),
        QStringLiteral("Degree of freedom"),
        QStringLiteral("Significance (2-tailed)")
    };
    // One set of four labels; sampleDescriptiveValues returns eight values, four for each sample
    // in this order.
    d.sampleDescriptiveLabels = QStringList { QStringLiteral("Count"), QStringLiteral("Mean"),
                                              QStringLiteral("Standard deviation"),
                                              QStringLiteral("Standard error of the mean") };
    d.rankedBased = false;
    d.nameOfEffectSize = effectSize;
    d.effectSizeTransformation = BaseStatisticalTest::NoTransformation;
    d.hasEffectSize = true;
    d.nameOfTransformedEffectSize = effectSize;
    d.maximumNumberOfSamples = 2;
    // Welch's degrees of freedom divide by n - 1, which is 0 for a sample of one item.
    d.minimumNumberOfItemsPerSample = 2;
    d.minimumNumberOfSamples = 2;
    return d;
}

double twoSidedPValue(double t, double degreesOfFreedom)
{
    if (std::isnan(t))
        return std::numeric_limits<double>::quiet_NaN();
    // Constant samples with different means: t is infinite while Welch's degrees of freedom
    // are 0/0, and no distribution leaves any tail beyond an infinite t.
    if (std::isinf(t))
        return 0.0;
    if (std::isnan(degreesOfFreedom) || degreesOfFreedom == 0.0)
        return std::numeric_limits<double>::quiet_NaN();
    return Distributions::studentTTwoSidedPValue(t, degreesOfFreedom);
}

TwoSamples twoSamples(const QVector<double> &sample1, const QVector<double> &sample2)
{
    TwoSamples s;
    // These references alias the members that the next call fills, so they must not be read before
    // it.
    const MathDescriptives::ScaledMeanAndVariance &one = s.one;
    const MathDescriptives::ScaledMeanAndVariance &two = s.two;
    MathDescriptives::scaledMeanAndVarianceOfTwo(sample1, sample2, s.one, s.two);
    // A constant sample has no say in the scale while the other varies. With exponents 600 and 0
    // and both samples varying, the common exponent is 600; if the first is constant it is 0,
    // since at 600 the second's variance would be multiplied by 2^-1200 and vanish.
    if (one.variance != 0.0 && two.variance != 0.0)
        s.exponent = std::max(one.exponent, two.exponent);
    else if (one.variance != 0.0)
        s.exponent = one.exponent;
    else if (two.variance != 0.0)
        s.exponent = two.exponent;
    else
        s.exponent = std::max(one.exponent, two.exponent);
    // A sample far below the common scale loses only what the other's variance swamps.
    s.scaledMeanDifference = MathDescriptives::timesPowerOfTwo(one.mean, one.exponent - s.exponent)
        - MathDescriptives::timesPowerOfTwo(two.mean, two.exponent - s.exponent);
    // A variance is in squared units, so its exponent shift is twice that of the mean.
    s.scaledVariance1
        = MathDescriptives::timesPowerOfTwo(one.variance, 2 * (one.exponent - s.exponent));
    s.scaledVariance2
        = MathDescriptives::timesPowerOfTwo(two.variance, 2 * (two.exponent - s.exponent));
    return s;
}

double TwoSamples::mean1() const
{
    return MathDescriptives::timesPowerOfTwo(one.mean, one.exponent);
}

double TwoSamples::mean2() const
{
    return MathDescriptives::timesPowerOfTwo(two.mean, two.exponent);
}

// The root of a variance scaled by 2^(2e) is scaled by 2^e, so the exponent is applied once, after
// the root.
double TwoSamples::standardDeviation1() const
{
    return MathDescriptives::normalOrNaN(std::sqrt(one.variance), one.exponent);
}

double TwoSamples::standardDeviation2() const
{
    return MathDescriptives::normalOrNaN(std::sqrt(two.variance), two.exponent);
}

double TwoSamples::meanDifference() const
{
    return MathDescriptives::normalOrNaN(scaledMeanDifference, exponent);
}

// Divides by sample 2's variance at its own scale, because scaledVariance2 may have underflowed to
// 0 at the common one. The last argument makes up for the two scales: it is 0 when sample 2 set
// the common exponent.
double TwoSamples::glassDelta() const
{
    return MathDescriptives::scaledQuotient(
        scaledMeanDifference, std::sqrt(two.variance), exponent - two.exponent);
}

QVector<QVariant> sampleDescriptiveValues(double n1, const TwoSamples &samples, double n2)
{
    const double s1 = samples.standardDeviation1();
    const double s2 = samples.standardDeviation2();
    // The standard error is derived from the unscaled deviation, so a NaN deviation gives a NaN
    // error too. A deviation of 3 over 9 items gives 1.
    return { n1, samples.mean1(), s1, s1 / std::sqrt(n1), n2, samples.mean2(), s2,
        s2 / std::sqrt(n2) };
}

QVector<QVariant> testDescriptiveValues(const TestDescriptiveInputs &in)
{
    // The 97.5% quantile of the standard normal distribution.
    const double c = std::sqrt(2.0) * Distributions::erfcInverse(0.05);
    const double md = in.meanDifference;
    const double se = in.standardErrorOfDifference;
    const double t2 = in.t * in.t;
    const double n = in.n1 + in.n2;
    const double d = in.cohensD;
    const double g = in.glassDelta;
    const double h = in.hedgesG;
    // The bounds use the normal quantile, about 1.96, and not a t quantile: a difference of 2 with
    // standard error 1 gives 0.04 and 3.96. For t = 2 and 12 items, eta squared is 4/14 and omega
    // squared 3/15. R is a root and so loses the sign of t, omega squared is negative when t lies
    // between -1 and 1, and an infinite t turns all three into NaN.
    return { md,
             se,
             md - c * se,
             c * se + md,
             std::sqrt(t2 / (t2 + in.sampleSize - 2.0)),
             t2 / (t2 + in.sampleSize - 2.0),
             (t2 - 1.0) / (t2 + in.n1 + in.n2 - 1.0),
             d,
             std::sqrt(n / (in.n1 * in.n2) + d * d / (2.0 * (n - 2.0)) * n / (n - 2.0)),
             g,
             std::sqrt(n / (in.n1 * in.n2) + g * g / (2.0 * (in.n2 - 1.0))),
             h,
             std::sqrt(n / (in.n1 * in.n2) + h * h / (2.0 * n)),
             in.t,
             in.degreesOfFreedom,
             in.pValue };
}

} // namespace TTestFunctions
