#include "vectorlogarithms.h"

#include <cmath>
#include <cstring>
#include <limits>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CORVALA_AVX512_LOG 1
#include <immintrin.h>
#endif

namespace {

// ln(e) rounds to exactly 1, so e takes the natural logarithm without a division.
bool isNaturalBase(double base)
{
    return std::log(base) == 1.0;
}

void scalarLogOfBase(double *x, qsizetype n, double base)
{
    if (base == 2.0) {
        for (qsizetype i = 0; i < n; ++i)
            x[i] = std::log2(x[i]);
    } else if (base == 10.0) {
        for (qsizetype i = 0; i < n; ++i)
            x[i] = std::log10(x[i]);
    } else if (isNaturalBase(base)) {
        for (qsizetype i = 0; i < n; ++i)
            x[i] = std::log(x[i]);
    } else {
        const double logarithmOfBase = std::log(base);
        for (qsizetype i = 0; i < n; ++i)
            x[i] = std::log(x[i]) / logarithmOfBase;
    }
}

#ifdef CORVALA_AVX512_LOG
// GCC 12's own AVX-512 headers leave the unused source of getmant and getexp undefined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// x = 2^k m with m in [0.75, 1.5); c = j / 16 is m rounded to sixteenths (j = 12 ... 24) and
// g = 1/c rounded, so that r = m g - 1 is small (|r| < 0.042) and, as a double-double,
// exact. Then log_b x = k log_b 2 + (-log_b g) + log_b(1 + r), with the series of
// log_b(1 + r) up to r^12 (truncation below 2^-61 of the result). The tables are indexed by
// j mod 16, which the permutes take from the low bits of m + 1.5 * 2^48; slots 9 to 11 are
// unused. -log_b g is stored as hi + lo with hi a multiple of 2^-42, and log_b 2 = kHi + kLo
// likewise, so that k kHi + hi is exact for every exponent k of a double.
alignas(64) const double inverseOfCentre[16]
    = { 0x1.0000000000000p+0, 0x1.e1e1e1e1e1e1ep-1, 0x1.c71c71c71c71cp-1, 0x1.af286bca1af28p-1,
          0x1.999999999999ap-1, 0x1.8618618618618p-1, 0x1.745d1745d1746p-1, 0x1.642c8590b2164p-1,
          0x1.5555555555555p-1, 0x1.0000000000000p+0, 0x1.0000000000000p+0, 0x1.0000000000000p+0,
          0x1.5555555555555p+0, 0x1.3b13b13b13b14p+0, 0x1.2492492492492p+0, 0x1.1111111111111p+0 };

struct LogBase
{
    // log_b 2 = kHi + kLo; 1 / ln b = cHi + cLo.
    double kHi, kLo, cHi, cLo;
    alignas(64) double tHi[16];
    alignas(64) double tLo[16];
    // (1 / ln b) (-1)^(i + 1) / i for i = 2 ... 12.
    double series[11];
};

const LogBase naturalBase = { 0x1.62e42fefa3800p-1, 0x1.ef35793c76730p-45, 1.0, 0.0,
    { 0x0.0p+0, 0x1.f0a30c0118000p-5, 0x1.e27076e2b0000p-4, 0x1.5ff3070a7a000p-3,
        0x1.c8ff7c79aa000p-3, 0x1.1675cababa000p-2, 0x1.4618bc21c6000p-2, 0x1.739d7f6bbd000p-2,
        0x1.9f323ecbfa000p-2, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0, -0x1.269621134e000p-2,
        -0x1.a93ed3c8ae000p-3, -0x1.1178e8227e000p-3, -0x1.08598b59e4000p-4 },
    { 0x0.0p+0, -0x1.d579e83368e91p-45, -0x1.a2c2c2af0003cp-45, -0x1.8546f183bebf2p-44,
        -0x1.7814f689f8434p-45, 0x1.83c0e731f55c4p-44, -0x1.3e02f484c84ccp-46,
        0x1.c7389314feb50p-52, -0x1.ecc3525ca2643p-44, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0,
        0x1.1ba1f10522625p-44, 0x1.86a4350562169p-45, -0x1.1e778ce2d07f2p-45,
        0x1.7e9dd7009902cp-46 },
    { -0x1.0000000000000p-1, 0x1.5555555555555p-2, -0x1.0000000000000p-2, 0x1.999999999999ap-3,
        -0x1.5555555555555p-3, 0x1.2492492492492p-3, -0x1.0000000000000p-3, 0x1.c71c71c71c71cp-4,
        -0x1.999999999999ap-4, 0x1.745d1745d1746p-4, -0x1.5555555555555p-4 } };

const LogBase binaryBase = { 1.0, 0.0, 0x1.71547652b82fep+0, 0x1.777d0ffda0d24p-56,
    { 0x0.0p+0, 0x1.663f6fac90000p-4, 0x1.5c01a39fbe000p-3, 0x1.fbc16b9026000p-3,
        0x1.49a784bcd2000p-2, 0x1.91bba891f1000p-2, 0x1.d6753e032f000p-2, 0x1.0c10500d63800p-1,
        0x1.2b803473f7800p-1, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0, -0x1.a8ff971811000p-2,
        -0x1.32bfee370f000p-2, -0x1.8a8980abfc000p-3, -0x1.7d60496cfc000p-4 },
    { 0x0.0p+0, 0x1.317ee20c9d519p-44, -0x1.2eafb6e10910bp-44, 0x1.01a0ca38c7c30p-44,
        -0x1.1d9cc2d296ee4p-44, 0x1.c28981cad608fp-44, -0x1.7c6e9adf43f2fp-44,
        0x1.535a6bba73a4bp-44, 0x1.68d64f1e45cebp-44, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0,
        0x1.68d64f1e45cebp-44, 0x1.962909403469ap-46, 0x1.683e1f2893a13p-46,
        0x1.2d42864c502fep-46 },
    { -0x1.71547652b82fep-1, 0x1.ec709dc3a03fdp-2, -0x1.71547652b82fep-2, 0x1.2776c50ef9bfep-2,
        -0x1.ec709dc3a03fdp-3, 0x1.a61762a7aded9p-3, -0x1.71547652b82fep-3, 0x1.484b13d7c02a9p-3,
        -0x1.2776c50ef9bfep-3, 0x1.0c9a84994022dp-3, -0x1.ec709dc3a03fdp-4 } };

const LogBase decimalBase = { 0x1.34413509f8000p-2, -0x1.80433b83b532ap-44, 0x1.bcb7b1526e50ep-2,
    0x1.95355baaafad3p-57,
    { 0x0.0p+0, 0x1.af5f92b010000p-6, 0x1.a30a9d60a0000p-5, 0x1.31b3055c48000p-4,
        0x1.8cf1838864000p-4, 0x1.e3bc1ab0e0000p-4, 0x1.1b3e71ec94000p-3, 0x1.42c7e7fe40000p-3,
        0x1.68a288b60c000p-3, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0, -0x1.ffbfc2bbc8000p-4,
        -0x1.715d0ce368000p-4, -0x1.db11ed7668000p-5, -0x1.cb38fccd90000p-6 },
    { 0x0.0p+0, -0x1.9ee9c6a443feap-46, -0x1.012c40f052da5p-45, -0x1.dcc83285be7bfp-45,
        0x1.015bce2014e1fp-45, 0x1.9fffa0ddba65fp-44, 0x1.ef4991a8da00bp-44, -0x1.fee58bb5ae5e1p-46,
        -0x1.005ec84064bc7p-44, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0, 0x1.ff91cd0d41d8bp-46,
        0x1.40a56a54960abp-46, -0x1.5f85cb66cbb6cp-44, 0x1.00994d322030ep-44 },
    { -0x1.bcb7b1526e50ep-3, 0x1.287a7636f435fp-3, -0x1.bcb7b1526e50ep-4, 0x1.63c62775250d8p-4,
        -0x1.287a7636f435fp-4, 0x1.fc3fa615105c7p-5, -0x1.bcb7b1526e50ep-5, 0x1.8b4df2f3f047ep-5,
        -0x1.63c62775250d8p-5, 0x1.436e526a7ec67p-5, -0x1.287a7636f435fp-5 } };

enum class Base { natural, binary, decimal };

// log_b of eight doubles, all positive and finite; see the tables above. The sum is carried as
// hi + lo: hi = k kHi - log_b g (exact) + cHi r, and lo everything else, so that only the last
// addition rounds by more than a few units of 2^-60 of the result.
template <Base B>
__attribute__((target("avx512f"))) inline __m512d logOfPositive8(__m512d v, const LogBase &b)
{
    const __m512d one = _mm512_set1_pd(1.0);
    const __m512d m = _mm512_getmant_pd(v, _MM_MANT_NORM_p75_1p5, _MM_MANT_SIGN_zero);
    const __m512d e = _mm512_getexp_pd(v);
    const __m512d k = _mm512_mask_add_pd(e, _mm512_cmp_pd_mask(m, one, _CMP_LT_OQ), e, one);
    const __m512i j = _mm512_castpd_si512(_mm512_add_pd(m, _mm512_set1_pd(0x1.8p48)));
    const __m512d g = _mm512_permutex2var_pd(
        _mm512_load_pd(inverseOfCentre), j, _mm512_load_pd(inverseOfCentre + 8));
    const __m512d tHi = _mm512_permutex2var_pd(_mm512_load_pd(b.tHi), j, _mm512_load_pd(b.tHi + 8));
    const __m512d tLo = _mm512_permutex2var_pd(_mm512_load_pd(b.tLo), j, _mm512_load_pd(b.tLo + 8));
    // m g = 1 + r + d exactly: m g lies within [0.95, 1.05], so subtracting 1 is exact. Then
    // ln(1 + r + d) = ln(1 + r) + d (1 - r) to 2^-64; the head and the lead below can cancel to
    // a result of 0.03 times their size, so d r counts.
    const __m512d mg = _mm512_mul_pd(m, g);
    const __m512d d = _mm512_fmsub_pd(m, g, mg);
    const __m512d r = _mm512_sub_pd(mg, one);
    const __m512d rLo = _mm512_fnmadd_pd(r, d, d);

    __m512d series = _mm512_set1_pd(b.series[10]);
    for (int i = 9; i >= 0; --i)
        series = _mm512_fmadd_pd(series, r, _mm512_set1_pd(b.series[i]));
    const __m512d r2 = _mm512_mul_pd(r, r);

    __m512d head, low, lead;
    if constexpr (B == Base::binary)
        head = _mm512_add_pd(k, tHi);
    else
        head = _mm512_fmadd_pd(k, _mm512_set1_pd(b.kHi), tHi);
    if constexpr (B == Base::natural) {
        lead = r;
        low = _mm512_add_pd(rLo, _mm512_fmadd_pd(k, _mm512_set1_pd(b.kLo), tLo));
    } else {
        const __m512d cHi = _mm512_set1_pd(b.cHi);
        lead = _mm512_mul_pd(cHi, r);
        low = _mm512_fmadd_pd(_mm512_set1_pd(b.cLo), r, tLo);
        if constexpr (B == Base::decimal)
            low = _mm512_fmadd_pd(k, _mm512_set1_pd(b.kLo), low);
        low = _mm512_fmadd_pd(cHi, rLo, low);
        low = _mm512_add_pd(_mm512_fmsub_pd(cHi, r, lead), low);
    }
    low = _mm512_fmadd_pd(r2, series, low);
    // |head| >= |lead| except where head is 0, so the error of the sum is lead - (sum - head).
    const __m512d sum = _mm512_add_pd(head, lead);
    const __m512d error = _mm512_sub_pd(lead, _mm512_sub_pd(sum, head));
    return _mm512_add_pd(sum, _mm512_add_pd(error, low));
}

// Positive finite values are the rule; the others take the scalar log's results: 0 gives
// -infinity, +infinity itself, NaN itself, anything else below 0 the default NaN.
__attribute__((target("avx512f"))) inline __mmask8 positiveFinite(__m512d v)
{
    return _mm512_cmp_pd_mask(v, _mm512_setzero_pd(), _CMP_GT_OQ)
        & _mm512_cmp_pd_mask(
            v, _mm512_set1_pd(std::numeric_limits<double>::infinity()), _CMP_LT_OQ);
}

__attribute__((target("avx512f"))) __m512d withSpecialValues(__m512d v, __m512d result)
{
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

// Bases other than 2 and 10: the natural logarithm rounded, then divided by ln(base) as the
// scalar form divides (for e, whose logarithm is exactly 1, left as it is).
struct Division
{
    bool divide;
    __m512d divisor;
};

__attribute__((target("avx512f"))) inline __m512d finish(__m512d y, const Division &division)
{
    return division.divide ? _mm512_div_pd(y, division.divisor) : y;
}

template <Base B>
__attribute__((target("avx512f"))) inline __m512d log8(
    __m512d v, const LogBase &b, const Division &division)
{
    const __m512d y = logOfPositive8<B>(v, b);
    return finish(positiveFinite(v) == 0xff ? y : withSpecialValues(v, y), division);
}

// Two blocks per step, so that the series of one runs while the other waits. The tail goes
// through the same vector code, padded with ones, so that an element's result does not depend
// on where it sits in the array.
template <Base B>
__attribute__((target("avx512f"))) void avx512Log(
    double *x, qsizetype n, const LogBase &b, const Division &division)
{
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512d v0 = _mm512_loadu_pd(x + i);
        const __m512d v1 = _mm512_loadu_pd(x + i + 8);
        const __m512d y0 = logOfPositive8<B>(v0, b);
        const __m512d y1 = logOfPositive8<B>(v1, b);
        if ((positiveFinite(v0) & positiveFinite(v1)) == 0xff) {
            _mm512_storeu_pd(x + i, finish(y0, division));
            _mm512_storeu_pd(x + i + 8, finish(y1, division));
        } else {
            _mm512_storeu_pd(x + i, finish(withSpecialValues(v0, y0), division));
            _mm512_storeu_pd(x + i + 8, finish(withSpecialValues(v1, y1), division));
        }
    }
    for (; i + 8 <= n; i += 8)
        _mm512_storeu_pd(x + i, log8<B>(_mm512_loadu_pd(x + i), b, division));
    if (i == n)
        return;
    double padded[8] = { 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0 };
    std::memcpy(padded, x + i, size_t(n - i) * sizeof(double));
    _mm512_storeu_pd(padded, log8<B>(_mm512_loadu_pd(padded), b, division));
    std::memcpy(x + i, padded, size_t(n - i) * sizeof(double));
}

__attribute__((target("avx512f"))) void avx512LogOfBase(double *x, qsizetype n, double base)
{
    if (base == 2.0) {
        avx512Log<Base::binary>(x, n, binaryBase, { false, _mm512_setzero_pd() });
    } else if (base == 10.0) {
        avx512Log<Base::decimal>(x, n, decimalBase, { false, _mm512_setzero_pd() });
    } else {
        const double logarithmOfBase = std::log(base);
        avx512Log<Base::natural>(
            x, n, naturalBase, { logarithmOfBase != 1.0, _mm512_set1_pd(logarithmOfBase) });
    }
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
    kernels().kernels[0].logOfBase(x, n, M_E);
}

void logOfBase_inplace(double *x, qsizetype n, double base)
{
    kernels().kernels[0].logOfBase(x, n, base);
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
