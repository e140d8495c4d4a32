/*
 * Computes tail probabilities, p-values and quantiles with Boost.Math. The functions settle
 * parameters outside the domain, which give NaN, and exact limits before the library is called, so
 * the policies' ignored errors are not relied on for them. The upper tails and two-sided p-values
 * work in plain double, while the quantiles, the inverse erfc and the hypergeometric probability
 * keep Boost's default promotion. There is no state, so calls may come in any order.
 */
#include "distributions.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/hypergeometric.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/erf.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using namespace boost::math::policies;

// The safety net only: the explicit checks below decide every edge value, because under this
// policy Boost answers NaN where the true limit (an upper tail of 0 at +inf) is known.
typedef policy<domain_error<ignore_error>, pole_error<ignore_error>,
               overflow_error<ignore_error>, evaluation_error<ignore_error>>
        IgnoreErrorPolicy;

// The tails run the incomplete beta and gamma in double: promoting them to x87 long double
// costs several times the time for a few ulps that the p-values never show.
typedef policy<domain_error<ignore_error>, pole_error<ignore_error>,
               overflow_error<ignore_error>, evaluation_error<ignore_error>,
               promote_double<false>>
        DoubleTailPolicy;

typedef boost::math::normal_distribution<double, DoubleTailPolicy> Normal;
// For the quantile only; unlike Normal it leaves the promotion of double to long double on.
typedef boost::math::normal_distribution<double, IgnoreErrorPolicy> PromotedNormal;
typedef boost::math::students_t_distribution<double, DoubleTailPolicy> StudentsT;
typedef boost::math::chi_squared_distribution<double, DoubleTailPolicy> ChiSquared;
typedef boost::math::chi_squared_distribution<double, IgnoreErrorPolicy> PromotedChiSquared;
typedef boost::math::fisher_f_distribution<double, DoubleTailPolicy> FisherF;
typedef boost::math::hypergeometric_distribution<double, IgnoreErrorPolicy> Hypergeometric;

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Infinite degrees of freedom are refused here; studentTTwoSidedPValue does its own check because
// it accepts them.
bool isValidDegreesOfFreedom(double df)
{
    return !std::isnan(df) && df > 0.0 && !std::isinf(df);
}

} // namespace

namespace Distributions {

double normalUpperTail(double x)
{
    if (std::isnan(x))
        return notANumber;
    if (x == infinity)
        return 0.0;
    if (x == -infinity)
        return 1.0;
    // The complement computes the small tail directly. Taking 1 - cdf instead would give 0 at x =
    // 10, where the tail is about 7.6e-24.
    return boost::math::cdf(boost::math::complement(Normal(0.0, 1.0), x));
}

double normalTwoSidedPValue(double z)
{
    if (std::isnan(z))
        return notANumber;
    // The sign of z does not matter: -1.96 and 1.96 both give about 0.05, and z = 0 gives 1.
    return 2.0 * normalUpperTail(std::fabs(z));
}

// Inverse of the lower tail, not of normalUpperTail: u = 0.025 gives about -1.96.
double normalQuantile(double u)
{
    if (std::isnan(u) || u < 0.0 || u > 1.0)
        return notANumber;
    if (u == 0.0)
        return -infinity;
    if (u == 1.0)
        return infinity;
    return boost::math::quantile(PromotedNormal(0.0, 1.0), u);
}

// erfc falls from 2 at -infinity to 0 at +infinity, so the ends of the range map to infinities of
// opposite sign, and x = 1 gives 0.
double erfcInverse(double x)
{
    if (std::isnan(x) || x < 0.0 || x > 2.0)
        return notANumber;
    if (x == 0.0)
        return infinity;
    if (x == 2.0)
        return -infinity;
    return boost::math::erfc_inv(x, IgnoreErrorPolicy());
}

double studentTTwoSidedPValue(double t, double degreesOfFreedom)
{
    if (std::isnan(t) || std::isnan(degreesOfFreedom) || degreesOfFreedom <= 0.0)
        return notANumber;
    if (std::isinf(t))
        return 0.0;
    // Student's t tends to the standard normal as the degrees of freedom grow, so the limit is
    // taken from there.
    if (std::isinf(degreesOfFreedom))
        return normalTwoSidedPValue(t);
    // By symmetry the lower tail at -|t| equals the upper tail at |t|, so no subtraction from 1
    // loses digits; t = 0 gives 1.
    return 2.0 * boost::math::cdf(StudentsT(degreesOfFreedom), -std::fabs(t));
}

double chiSquaredUpperTail(double x, double degreesOfFreedom)
{
    if (std::isnan(x) || !isValidDegreesOfFreedom(degreesOfFreedom) || x == -infinity)
        return notANumber;
    if (x == infinity)
        return 0.0;
    // The distribution has no mass below zero, so a finite negative x has the whole of it above;
    // -infinity was answered with NaN already.
    if (x <= 0.0)
        return 1.0;
    return boost::math::cdf(boost::math::complement(ChiSquared(degreesOfFreedom), x));
}

// The first degrees of freedom belong to the numerator and the second to the denominator; swapping
// them changes the result.
double fisherFUpperTail(double x, double degreesOfFreedom1, double degreesOfFreedom2)
{
    if (std::isnan(x) || !isValidDegreesOfFreedom(degreesOfFreedom1)
        || !isValidDegreesOfFreedom(degreesOfFreedom2) || x == -infinity)
        return notANumber;
    if (x == infinity)
        return 0.0;
    if (x <= 0.0)
        return 1.0;
    return boost::math::cdf(
            boost::math::complement(FisherF(degreesOfFreedom1, degreesOfFreedom2), x));
}

// Inverse of chiSquaredUpperTail: a smaller p gives a larger result, and with 2 degrees of freedom
// p = 0.05 gives about 5.99.
double chiSquaredUpperTailQuantile(double p, double degreesOfFreedom)
{
    if (std::isnan(p) || p < 0.0 || p > 1.0 || !isValidDegreesOfFreedom(degreesOfFreedom))
        return notANumber;
    if (p == 0.0)
        return infinity;
    if (p == 1.0)
        return 0.0;
    return boost::math::quantile(
            boost::math::complement(PromotedChiSquared(degreesOfFreedom), p));
}

// Probability of exactly k marked items in n draws without replacement from N items of which r are
// marked: k = 1, r = 2, n = 2, N = 5 gives 0.6.
double hypergeometricProbability(unsigned int k, unsigned int r, unsigned int n, unsigned int N)
{
    if (r > N || n > N)
        return notANumber;
    // Support: max(0, n + r - N) <= k <= min(r, n), formed without unsigned wrap-around.
    const unsigned long long lowest =
            (static_cast<unsigned long long>(n) + r > N) ? static_cast<unsigned long long>(n) + r - N
                                                         : 0ULL;
    // For N = 10, r = 6 and n = 7 the support is 3 to 6, so k = 2 is impossible and has
    // probability 0, not NaN.
    if (k < lowest || k > std::min(r, n))
        return 0.0;
    return boost::math::pdf(Hypergeometric(r, n, N), k);
}

} // namespace Distributions
