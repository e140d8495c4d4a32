#include "fisherexacttwobytwo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Every probability comes from its neighbour's, times the ratio of neighbouring terms. In the
// x87 format a product of two counts below 2^32 is exact, so a step rounds twice at 5e-20, and a
// walk of millions of steps stays far inside the p-value's 1e-12; its range also holds terms
// thousands of decades below the mode's, where doubles underflow.
using Real = long double;

// Tables as probable as the observed one differ from it in the last bits; they count.
const Real tieTolerance = 1e-7L;
// A tail is cut where what is left of it is below this share of the counted sum.
const Real negligibleShare = 1e-21L;
// With the mode's term 1, an observed term below this leaves a p-value below the smallest
// double: at most 2^33 tables count, none more probable than the observed one.
const Real vanishing = 1e-400L;

// The tables with the margins of the observed one, by their first cell k in [lo, hi]; w(k) is
// C(r, k) C(N - r, n - k) up to a constant factor.
struct Margins
{
    int64_t a;
    int64_t d;
    int64_t r;
    int64_t n;
    int64_t lo;
    int64_t hi;

    // w(k + step) / w(k) for a step of +1 or -1 that stays within [lo, hi].
    Real ratio(int64_t k, int step) const
    {
        if (step > 0)
            return (Real(r - k) * Real(n - k)) / (Real(k + 1) * Real(k + 1 + d - a));
        return (Real(k) * Real(k + d - a)) / (Real(r - k + 1) * Real(n - k + 1));
    }
};

struct Sums
{
    Real all = 0.0L;
    Real counted = 0.0L;
    bool everyTableCounts = true;
};

// Adds the terms after the one at k, whose value is w, going by step to the end of the support.
void walkOut(const Margins &m, int64_t k, Real w, int step, Real limit, Sums &sums)
{
    const int64_t end = step > 0 ? m.hi : m.lo;
    while (k != end) {
        const Real ratio = m.ratio(k, step);
        w *= ratio;
        k += step;
        sums.all += w;
        if (w > limit) {
            sums.everyTableCounts = false;
            continue;
        }
        sums.counted += w;
        // Away from the mode the ratios only shrink (the distribution is log-concave), so the
        // rest of the tail is below a geometric series of this ratio.
        if (ratio < 1.0L && w * ratio <= negligibleShare * (1.0L - ratio) * sums.counted)
            break;
    }
}

} // namespace

namespace FisherExactTwoByTwo {

double twoSidedPValue(unsigned int a, unsigned int b, unsigned int c, unsigned int d)
{
    Margins m;
    m.a = a;
    m.d = d;
    m.r = int64_t(a) + b;
    m.n = int64_t(a) + c;
    m.lo = m.a - std::min<int64_t>(a, d);
    m.hi = m.a + std::min<int64_t>(b, c);
    if (m.lo == m.hi)
        return 1.0;

    const int64_t total = m.r + int64_t(c) + d;
    int64_t mode = int64_t(std::floor(Real(m.n + 1) * Real(m.r + 1) / Real(total + 2)));
    mode = std::clamp(mode, m.lo, m.hi);
    while (mode < m.hi && m.ratio(mode, 1) > 1.0L)
        ++mode;
    while (mode > m.lo && m.ratio(mode, -1) > 1.0L)
        --mode;

    // Relative to the mode's term, out to the observed one.
    const int toObserved = m.a >= mode ? 1 : -1;
    Sums sums;
    sums.all = 1.0L;
    Real w = 1.0L;
    for (int64_t k = mode; k != m.a; k += toObserved) {
        w *= m.ratio(k, toObserved);
        if (w < vanishing)
            return 0.0;
        sums.all += w;
    }
    const Real observed = w;
    const Real limit = observed * (1.0L + tieTolerance);
    sums.counted = observed;

    // Towards the mode the terms grow: only a run next to the observed table can tie with it.
    Real v = observed;
    for (int64_t k = m.a; k != mode; k -= toObserved) {
        v *= m.ratio(k, -toObserved);
        if (v > limit) {
            sums.everyTableCounts = false;
            break;
        }
        sums.counted += v;
    }
    walkOut(m, m.a, observed, toObserved, limit, sums);
    walkOut(m, mode, 1.0L, -toObserved, limit, sums);

    // Then the counted terms are all of them, whose probabilities sum to exactly 1.
    if (sums.everyTableCounts)
        return 1.0;
    return double(sums.counted / sums.all);
}

} // namespace FisherExactTwoByTwo
