#include "vectorlogarithms.h"

#include <cmath>
#include <cstring>
#include <limits>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CORVALA_AVX512_LOG 1
#include <immintrin.h>
#endif

namespace {

void scalarLogOfBase(double *x, qsizetype n, double logarithmOfBase, bool divide)
{
    for (qsizetype i = 0; i < n; ++i)
        x[i] = divide ? std::log(x[i]) / logarithmOfBase : std::log(x[i]);
}

#ifdef CORVALA_AVX512_LOG
// GCC 12's own AVX-512 headers leave the unused source of getmant, getexp and rcp14 undefined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// ln of eight doubles, with a final error a little over half an ulp, so that it agrees with
// glibc's scalar log in all but about one case in ten thousand and is never more than an ulp
// away (the vector library's own log is off by an ulp in a quarter of all cases, enough to turn
// log10(100) = ln 100 / ln 10 into 1.9999999999999996).
// x = 2^k m with m in [0.75, 1.5); ln m = 2 atanh(s), s = (m - 1) / (m + 1), with s carried in
// two doubles and the series in s^2 beyond the first term; k ln 2 in two parts.
__attribute__((target("avx512f"))) inline __m512d accurateLog8(__m512d v)
{
    const __m512d one = _mm512_set1_pd(1.0);
    const __m512d two = _mm512_set1_pd(2.0);
    const __m512d m = _mm512_getmant_pd(v, _MM_MANT_NORM_p75_1p5, _MM_MANT_SIGN_zero);
    const __m512d e = _mm512_getexp_pd(v);
    const __m512d k = _mm512_mask_add_pd(e, _mm512_cmp_pd_mask(m, one, _CMP_LT_OQ), e, one);
    const __m512d f = _mm512_sub_pd(m, one);
    // m + 1 = dhi + dlo exactly.
    const __m512d dhi = _mm512_add_pd(two, f);
    const __m512d dlo = _mm512_sub_pd(f, _mm512_sub_pd(dhi, two));
    // 1 / dhi to about 2^-56 from a 14-bit estimate and two Newton steps; the remainder of the
    // quotient below is exact for a quotient within an ulp.
    __m512d y = _mm512_rcp14_pd(dhi);
    y = _mm512_fmadd_pd(y, _mm512_fnmadd_pd(dhi, y, one), y);
    y = _mm512_fmadd_pd(y, _mm512_fnmadd_pd(dhi, y, one), y);
    const __m512d shi = _mm512_mul_pd(f, y);
    const __m512d r = _mm512_sub_pd(_mm512_fnmadd_pd(shi, dhi, f), _mm512_mul_pd(shi, dlo));
    const __m512d slo = _mm512_mul_pd(r, y);
    // 2 s^3 / 3 + 2 s^5 / 5 + ... up to s^25, |s| < 0.2.
    const __m512d z = _mm512_mul_pd(shi, shi);
    __m512d p = _mm512_set1_pd(2.0 / 25);
    for (const double c : { 2.0 / 23, 2.0 / 21, 2.0 / 19, 2.0 / 17, 2.0 / 15, 2.0 / 13, 2.0 / 11,
             2.0 / 9, 2.0 / 7, 2.0 / 5, 2.0 / 3 })
        p = _mm512_fmadd_pd(p, z, _mm512_set1_pd(c));
    const __m512d t = _mm512_mul_pd(_mm512_mul_pd(shi, z), p);
    // ln 2 = hi + lo, hi with trailing zeros so that k hi is exact.
    const __m512d khi = _mm512_mul_pd(k, _mm512_set1_pd(0x1.62e42fefa3800p-1));
    const __m512d klo = _mm512_mul_pd(k, _mm512_set1_pd(0x1.ef35793c7673p-45));
    const __m512d twoShi = _mm512_add_pd(shi, shi);
    const __m512d sum = _mm512_add_pd(khi, twoShi);
    const __m512d back = _mm512_sub_pd(sum, khi);
    const __m512d sumError = _mm512_add_pd(
        _mm512_sub_pd(khi, _mm512_sub_pd(sum, back)), _mm512_sub_pd(twoShi, back));
    const __m512d low = _mm512_add_pd(
        _mm512_add_pd(_mm512_add_pd(klo, _mm512_add_pd(slo, slo)), t), sumError);
    __m512d result = _mm512_add_pd(sum, low);

    // Positive finite values, the rule, need none of the corrections below.
    const __mmask8 ordinary
        = _mm512_cmp_pd_mask(v, _mm512_setzero_pd(), _CMP_GT_OQ)
        & _mm512_cmp_pd_mask(v, _mm512_set1_pd(std::numeric_limits<double>::infinity()),
            _CMP_LT_OQ);
    if (ordinary == 0xff)
        return result;

    // As the scalar log: 0 gives -infinity, +infinity itself, NaN itself, anything else below 0
    // the default NaN.
    const __m512d zero = _mm512_setzero_pd();
    const __mmask8 isZero = _mm512_cmp_pd_mask(v, zero, _CMP_EQ_OQ);
    const __mmask8 isInfinity = _mm512_cmp_pd_mask(
        v, _mm512_set1_pd(std::numeric_limits<double>::infinity()), _CMP_EQ_OQ);
    const __mmask8 isNegative = _mm512_cmp_pd_mask(v, zero, _CMP_LT_OQ);
    const __mmask8 isNaN = _mm512_cmp_pd_mask(v, v, _CMP_UNORD_Q);
    result = _mm512_mask_blend_pd(
        isZero, result, _mm512_set1_pd(-std::numeric_limits<double>::infinity()));
    result = _mm512_mask_blend_pd(isInfinity, result, v);
    // The x86 default NaN, sign bit set, which the scalar log's 0 / 0 gives.
    const __m512d defaultNaN = _mm512_castsi512_pd(_mm512_set1_epi64(qint64(0xfff8000000000000)));
    result = _mm512_mask_blend_pd(isNegative, result, defaultNaN);
    return _mm512_mask_blend_pd(isNaN, result, _mm512_add_pd(v, v));
}

// The tail goes through the same vector code, padded with ones, so that an element's result
// does not depend on where it sits in the array.
__attribute__((target("avx512f"))) void avx512LogOfBase(
    double *x, qsizetype n, double logarithmOfBase, bool divide)
{
    const __m512d divisor = _mm512_set1_pd(logarithmOfBase);
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m512d y = accurateLog8(_mm512_loadu_pd(x + i));
        _mm512_storeu_pd(x + i, divide ? _mm512_div_pd(y, divisor) : y);
    }
    if (i == n)
        return;
    double padded[8] = { 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0 };
    std::memcpy(padded, x + i, size_t(n - i) * sizeof(double));
    const __m512d y = accurateLog8(_mm512_loadu_pd(padded));
    _mm512_storeu_pd(padded, divide ? _mm512_div_pd(y, divisor) : y);
    std::memcpy(x + i, padded, size_t(n - i) * sizeof(double));
}

#pragma GCC diagnostic pop
#endif

struct Kernels
{
    VectorLogarithms::Detail::Kernel kernels[2];
    int count = 0;

    Kernels()
    {
#ifdef CORVALA_AVX512_LOG
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f"))
            kernels[count++] = { "avx512", avx512LogOfBase };
#endif
        kernels[count++] = { "scalar", scalarLogOfBase };
    }
};
const Kernels &kernels()
{
    static const Kernels instance;
    return instance;
}

} // namespace

namespace VectorLogarithms {

void log_inplace(double *x, qsizetype n)
{
    kernels().kernels[0].logOfBase(x, n, 1.0, false);
}

void logOfBase_inplace(double *x, qsizetype n, double base)
{
    const double logarithmOfBase = std::log(base);
    kernels().kernels[0].logOfBase(x, n, logarithmOfBase, logarithmOfBase != 1.0);
}

namespace Detail {

int kernelCount()
{
    return kernels().count;
}

Kernel kernel(int index)
{
    return kernels().kernels[index];
}

} // namespace Detail

} // namespace VectorLogarithms
