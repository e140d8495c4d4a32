/*
 * Applies tanh, exp and pow to arrays in place through a table of kernels, filled on first use
 * from what the processor reports. The array functions call entry 0, and the single-value forms go
 * through them as arrays of length one. Detail exposes the whole table by index.
 */
#include "vectormath.h"
#include "vectormathkernels.h"

namespace {

void scalarTanh(double *x, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        x[i] = Sleef_tanhd1_u10purec(x[i]);
}

void scalarExp(double *x, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        x[i] = Sleef_expd1_u10purec(x[i]);
}

void scalarPow(double *x, qsizetype n, double exponent)
{
    for (qsizetype i = 0; i < n; ++i)
        x[i] = Sleef_powd1_u10purec(x[i], exponent);
}

} // namespace

#ifdef CORVALA_SLEEF_X86
extern "C" {
__m128d Sleef_tanhd2_u10sse2(__m128d);
__m128d Sleef_expd2_u10sse2(__m128d);
__m128d Sleef_powd2_u10sse2(__m128d, __m128d);
}

CORVALA_VECTOR_KERNELS(Sse2, __m128d, 2, _mm_loadu_pd, _mm_storeu_pd, _mm_set1_pd,
    Sleef_tanhd2_u10sse2, Sleef_expd2_u10sse2, Sleef_powd2_u10sse2)
#endif

namespace {

struct Kernels
{
    // Four slots fit the longest table: avx512, avx2, sse2, scalar.
    VectorMath::Detail::Kernel kernels[4];
    int count = 0;

    Kernels()
    {
#ifdef CORVALA_SLEEF_X86
        __builtin_cpu_init();
        using namespace VectorMath::Detail;
        // Order matters, since entry 0 does the work: with AVX2 and FMA but no AVX-512, avx2 lands
        // at 0, sse2 at 1, scalar at 2, and count is 3.
        if (__builtin_cpu_supports("avx512f"))
            kernels[count++] = { "avx512", tanhAvx512, expAvx512, powAvx512 };
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
            kernels[count++] = { "avx2", tanhAvx2, expAvx2, powAvx2 };
        kernels[count++] = { "sse2", tanhSse2, expSse2, powSse2 };
#endif
        kernels[count++] = { "scalar", scalarTanh, scalarExp, scalarPow };
    }
};

const Kernels &kernels()
{
    // Initialisation of a local static is thread-safe, so concurrent first calls still build one
    // table.
    static const Kernels instance;
    return instance;
}

} // namespace

namespace VectorMath {

void tanh_inplace(double *x, qsizetype n)
{
    kernels().kernels[0].tanh(x, n);
}

void exp_inplace(double *x, qsizetype n)
{
    kernels().kernels[0].exp(x, n);
}

void pow_inplace(double *x, qsizetype n, double exponent)
{
    kernels().kernels[0].pow(x, n, exponent);
}

double tanh(double x)
{
    tanh_inplace(&x, 1);
    return x;
}

double exp(double x)
{
    exp_inplace(&x, 1);
    return x;
}

double pow(double x, double exponent)
{
    pow_inplace(&x, 1, exponent);
    return x;
}

namespace Detail {

int kernelCount()
{
    return kernels().count;
}

// index runs from 0 to kernelCount() - 1; later slots are never filled.
Kernel kernel(int index)
{
    return kernels().kernels[index];
}

} // namespace Detail

} // namespace VectorMath
