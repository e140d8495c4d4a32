#include "vdsp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The stride-1 loops carry no calls and no data-dependent branches, so that GCC vectorises them.

enum class Extremum { Minimum, Maximum, MinimumMagnitude, MaximumMagnitude };

template<Extremum kind>
double extremum(const double *A, vDSP_Stride IA, vDSP_Length N)
{
    constexpr bool magnitude = kind == Extremum::MinimumMagnitude
            || kind == Extremum::MaximumMagnitude;
    constexpr bool minimum = kind == Extremum::Minimum || kind == Extremum::MinimumMagnitude;
    const double start = minimum ? std::numeric_limits<double>::infinity()
                                 : (magnitude ? 0.0 : -std::numeric_limits<double>::infinity());
    double best = start;
    // Comparisons with NaN are false, so NaN elements never replace the running value;
    // `numbers` records whether any element was a number at all.
    bool numbers = false;
    if (IA == 1) {
        for (vDSP_Length i = 0; i < N; ++i) {
            const double v = magnitude ? std::fabs(A[i]) : A[i];
            best = minimum ? (v < best ? v : best) : (v > best ? v : best);
            numbers |= (v == v);
        }
    } else {
        for (vDSP_Length i = 0; i < N; ++i) {
            const double a = A[static_cast<long>(i) * IA];
            const double v = magnitude ? std::fabs(a) : a;
            best = minimum ? (v < best ? v : best) : (v > best ? v : best);
            numbers |= (v == v);
        }
    }
    return numbers ? best : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

void vDSP_vsaddD(const double *A, vDSP_Stride IA, const double *B, double *C, vDSP_Stride IC,
                 vDSP_Length N)
{
    const double s = *B;
    if (IA == 1 && IC == 1) {
        for (vDSP_Length i = 0; i < N; ++i)
            C[i] = A[i] + s;
    } else {
        for (vDSP_Length i = 0; i < N; ++i)
            C[static_cast<long>(i) * IC] = A[static_cast<long>(i) * IA] + s;
    }
}

void vDSP_vsmulD(const double *A, vDSP_Stride IA, const double *B, double *C, vDSP_Stride IC,
                 vDSP_Length N)
{
    const double s = *B;
    if (IA == 1 && IC == 1) {
        for (vDSP_Length i = 0; i < N; ++i)
            C[i] = A[i] * s;
    } else {
        for (vDSP_Length i = 0; i < N; ++i)
            C[static_cast<long>(i) * IC] = A[static_cast<long>(i) * IA] * s;
    }
}

void vDSP_vsdivD(const double *A, vDSP_Stride IA, const double *B, double *C, vDSP_Stride IC,
                 vDSP_Length N)
{
    // A true division, not a multiplication by the reciprocal: the quotient is rounded once.
    const double s = *B;
    if (IA == 1 && IC == 1) {
        for (vDSP_Length i = 0; i < N; ++i)
            C[i] = A[i] / s;
    } else {
        for (vDSP_Length i = 0; i < N; ++i)
            C[static_cast<long>(i) * IC] = A[static_cast<long>(i) * IA] / s;
    }
}

void vDSP_svdivD(const double *A, const double *B, vDSP_Stride IB, double *C, vDSP_Stride IC,
                 vDSP_Length N)
{
    const double s = *A;
    if (IB == 1 && IC == 1) {
        for (vDSP_Length i = 0; i < N; ++i)
            C[i] = s / B[i];
    } else {
        for (vDSP_Length i = 0; i < N; ++i)
            C[static_cast<long>(i) * IC] = s / B[static_cast<long>(i) * IB];
    }
}

void vDSP_vsmsmaD(const double *A, vDSP_Stride IA, const double *B, const double *C,
                  vDSP_Stride IC, const double *D, double *E, vDSP_Stride IE, vDSP_Length N)
{
    const double b = *B;
    const double d = *D;
    if (IA == 1 && IC == 1 && IE == 1) {
        for (vDSP_Length i = 0; i < N; ++i)
            E[i] = A[i] * b + C[i] * d;
    } else {
        for (vDSP_Length i = 0; i < N; ++i)
            E[static_cast<long>(i) * IE] =
                    A[static_cast<long>(i) * IA] * b + C[static_cast<long>(i) * IC] * d;
    }
}

namespace {

struct Moments
{
    double mean;
    long double s1;
    long double s2;
};

// The mean of the extended sum and the sums of the deviations from it, of A times factor (a
// power of two, exact for every value that matters beside the largest).
template<bool scaled>
Moments deviationSums(const double *A, vDSP_Stride IA, vDSP_Length N, double factor)
{
    // Pass 1: the mean, summed in extended precision.
    long double sum = 0.0L;
    for (vDSP_Length i = 0; i < N; ++i)
        sum += scaled ? A[static_cast<long>(i) * IA] * factor : A[static_cast<long>(i) * IA];
    const double n = static_cast<double>(N);
    double mean = static_cast<double>(sum) / n;
    // Where the rounded sum overflows, the extended one still holds it.
    if (std::isinf(mean) && !std::isinf(sum))
        mean = static_cast<double>(sum / n);

    // Pass 2: deviations from that mean. The one-pass form sqrt(sum(A^2)/N - mean^2) cancels
    // catastrophically for data far from zero; the S1 term corrects the rounding of the mean.
    long double s1 = 0.0L;
    long double s2 = 0.0L;
    for (vDSP_Length i = 0; i < N; ++i) {
        const double a = A[static_cast<long>(i) * IA];
        const double d = (scaled ? a * factor : a) - mean;
        s1 += d;
        s2 += static_cast<long double>(d) * d;
    }
    return { mean, s1, s2 };
}

} // namespace

void vDSP_normalizeD(const double *A, vDSP_Stride IA, double *C, vDSP_Stride IC, double *Mean,
                     double *StandardDeviation, vDSP_Length N)
{
    if (N == 0) {
        *Mean = std::numeric_limits<double>::quiet_NaN();
        *StandardDeviation = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    Moments moments = deviationSums<false>(A, IA, N, 1.0);
    // A deviation beyond the largest double (values of both signs near it) where every value is
    // finite: the passes again on A / 2^e, e the exponent of its largest magnitude, whose
    // deviations are in range. (A - mean) / sd is the same quotient of the scaled values.
    int exponent = 0;
    if (!std::isfinite(moments.s1) && std::isfinite(moments.mean)) {
        double largest = 0.0;
        for (vDSP_Length i = 0; i < N; ++i)
            largest = std::max(largest, std::fabs(A[static_cast<long>(i) * IA]));
        exponent = std::ilogb(largest);
        moments = deviationSums<true>(A, IA, N, std::ldexp(1.0, -exponent));
    }
    const double mean = moments.mean;
    const long double extendedVariance = (moments.s2 - moments.s1 * moments.s1 / N) / N;
    const double variance = static_cast<double>(extendedVariance);
    // Far from 1 the variance leaves the range of doubles where the deviation does not: its root
    // is then taken in the extended format, whose range holds any double's square.
    double sd = 0.0;
    if (std::isnormal(variance) || extendedVariance == 0.0L)
        sd = std::sqrt(variance < 0.0 ? 0.0 : variance);
    else if (!(extendedVariance < 0.0L))
        sd = static_cast<double>(std::sqrt(extendedVariance));

    *Mean = exponent == 0 ? mean : std::ldexp(mean, exponent);
    *StandardDeviation = exponent == 0 ? sd : std::ldexp(sd, exponent);
    if (!C)
        return;
    if (exponent != 0) {
        const double factor = std::ldexp(1.0, -exponent);
        for (vDSP_Length i = 0; i < N; ++i)
            C[static_cast<long>(i) * IC] = (A[static_cast<long>(i) * IA] * factor - mean) / sd;
    } else if (IA == 1 && IC == 1) {
        for (vDSP_Length i = 0; i < N; ++i)
            C[i] = (A[i] - mean) / sd;
    } else {
        for (vDSP_Length i = 0; i < N; ++i)
            C[static_cast<long>(i) * IC] = (A[static_cast<long>(i) * IA] - mean) / sd;
    }
}

void vDSP_minvD(const double *A, vDSP_Stride IA, double *C, vDSP_Length N)
{
    *C = extremum<Extremum::Minimum>(A, IA, N);
}

void vDSP_maxvD(const double *A, vDSP_Stride IA, double *C, vDSP_Length N)
{
    *C = extremum<Extremum::Maximum>(A, IA, N);
}

void vDSP_minmgvD(const double *A, vDSP_Stride IA, double *C, vDSP_Length N)
{
    *C = extremum<Extremum::MinimumMagnitude>(A, IA, N);
}

void vDSP_maxmgvD(const double *A, vDSP_Stride IA, double *C, vDSP_Length N)
{
    *C = extremum<Extremum::MaximumMagnitude>(A, IA, N);
}
