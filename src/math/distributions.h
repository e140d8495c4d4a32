#ifndef DISTRIBUTIONS_H
#define DISTRIBUTIONS_H

// The one place that calls Boost.Math's distributions. Every function checks its arguments
// first and decides the edge values itself; behind that, a Boost policy that ignores domain,
// pole, overflow and evaluation errors turns whatever slips through into NaN. No function
// throws, so no Boost exception can leave a statistical test or reach a worker thread.
namespace Distributions {

// 1 - Phi(x). NaN -> NaN, +inf -> 0, -inf -> 1.
double normalUpperTail(double x);

// 2 * (1 - Phi(|z|)). NaN -> NaN, |z| = inf -> 0.
double normalTwoSidedPValue(double z);

// Phi^-1(u). u NaN or outside [0, 1] -> NaN, 0 -> -inf, 1 -> +inf.
double normalQuantile(double u);

// erfc^-1(x). x NaN or outside [0, 2] -> NaN, 0 -> +inf, 2 -> -inf.
double erfcInverse(double x);

// 2 * F(-|t|; df) of Student's t. t or df NaN, df <= 0 -> NaN; |t| = inf -> 0;
// df = +inf -> the normal's two-sided p-value.
double studentTTwoSidedPValue(double t, double degreesOfFreedom);

// Upper tail of the chi-squared distribution. x or df NaN, df <= 0 or inf, x = -inf -> NaN;
// x = +inf -> 0; finite x <= 0 -> 1.
double chiSquaredUpperTail(double x, double degreesOfFreedom);

// Upper tail of Fisher's F distribution, with the rules of chiSquaredUpperTail for x and for
// each of the two degrees of freedom.
double fisherFUpperTail(double x, double degreesOfFreedom1, double degreesOfFreedom2);

// The x whose chi-squared upper tail is p. p NaN or outside [0, 1], df NaN, <= 0 or inf -> NaN;
// p = 0 -> +inf; p = 1 -> 0.
double chiSquaredUpperTailQuantile(double p, double degreesOfFreedom);

// P(X = k) of the hypergeometric distribution: k successes in a sample of n drawn from N items
// of which r are successes. r > N or n > N -> NaN; k outside the support -> 0.
double hypergeometricProbability(unsigned int k, unsigned int r, unsigned int n, unsigned int N);

} // namespace Distributions

#endif // DISTRIBUTIONS_H
