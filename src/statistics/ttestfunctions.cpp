#include "ttestfunctions.h"

#include "distributions.h"

#include <cmath>
#include <limits>

namespace TTestFunctions {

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

QVector<QVariant> sampleDescriptiveValues(double n1, double mean1, double variance1, double n2,
                                          double mean2, double variance2)
{
    const double s1 = std::sqrt(variance1);
    const double s2 = std::sqrt(variance2);
    return { n1, mean1, s1, s1 / std::sqrt(n1), n2, mean2, s2, s2 / std::sqrt(n2) };
}

} // namespace TTestFunctions
