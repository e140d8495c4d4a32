#include "vectormath.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CORVALA_SLEEF_X86 1
#include <immintrin.h>
#endif

// SLEEF's own header declares its vector functions only for the widths the whole translation
// unit is compiled for; here each width is compiled for its own functions alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
extern "C" {
double Sleef_tanhd1_u10purec(double);
double Sleef_expd1_u10purec(double);
double Sleef_powd1_u10purec(double, double);
#ifdef CORVALA_SLEEF_X86
__m128d Sleef_tanhd2_u10sse2(__m128d);
__m128d Sleef_expd2_u10sse2(__m128d);
__m128d Sleef_powd2_u10sse2(__m128d, __m128d);
__m256d Sleef_tanhd4_u10avx2(__m256d);
__m256d Sleef_expd4_u10avx2(__m256d);
__m256d Sleef_powd4_u10avx2(__m256d, __m256d);
__m512d Sleef_tanhd8_u10avx512f(__m512d);
__m512d Sleef_expd8_u10avx512f(__m512d);
__m512d Sleef_powd8_u10avx512f(__m512d, __m512d);
#endif
}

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

#ifdef CORVALA_SLEEF_X86

// Whole vectors in place; the last partial one goes through the same function from a zeroed
// buffer. Plain functions, not lambdas: a lambda would not inherit the width's target, and would
// pass the vectors in memory where SLEEF takes them in registers.
#define CORVALA_VECTOR_KERNELS(                                                                    \
    suffix, attribute, V, W, load, store, broadcast, tanhOf, expOf, powOf)                         \
    template <V (*F)(V)> attribute void apply##suffix(double *x, qsizetype n)                      \
    {                                                                                              \
        qsizetype i = 0;                                                                           \
        for (; i + W <= n; i += W)                                                                 \
            store(x + i, F(load(x + i)));                                                          \
        if (i < n) {                                                                               \
            double buffer[W] = {};                                                                 \
            std::memcpy(buffer, x + i, sizeof(double) * size_t(n - i));                            \
            store(buffer, F(load(buffer)));                                                        \
            std::memcpy(x + i, buffer, sizeof(double) * size_t(n - i));                            \
        }                                                                                          \
    }                                                                                              \
    attribute void tanh##suffix(double *x, qsizetype n)                                            \
    {                                                                                              \
        apply##suffix<tanhOf>(x, n);                                                               \
    }                                                                                              \
    attribute void exp##suffix(double *x, qsizetype n)                                             \
    {                                                                                              \
        apply##suffix<expOf>(x, n);                                                                \
    }                                                                                              \
    attribute void pow##suffix(double *x, qsizetype n, double exponent)                            \
    {                                                                                              \
        const V e = broadcast(exponent);                                                           \
        qsizetype i = 0;                                                                           \
        for (; i + W <= n; i += W)                                                                 \
            store(x + i, powOf(load(x + i), e));                                                   \
        if (i < n) {                                                                               \
            double buffer[W] = {};                                                                 \
            std::memcpy(buffer, x + i, sizeof(double) * size_t(n - i));                            \
            store(buffer, powOf(load(buffer), e));                                                 \
            std::memcpy(x + i, buffer, sizeof(double) * size_t(n - i));                            \
        }                                                                                          \
    }

CORVALA_VECTOR_KERNELS(Sse2, , __m128d, 2, _mm_loadu_pd, _mm_storeu_pd, _mm_set1_pd,
    Sleef_tanhd2_u10sse2, Sleef_expd2_u10sse2, Sleef_powd2_u10sse2)
CORVALA_VECTOR_KERNELS(Avx2, __attribute__((target("avx2,fma"))), __m256d, 4, _mm256_loadu_pd,
    _mm256_storeu_pd, _mm256_set1_pd, Sleef_tanhd4_u10avx2, Sleef_expd4_u10avx2,
    Sleef_powd4_u10avx2)
CORVALA_VECTOR_KERNELS(Avx512, __attribute__((target("avx512f"))), __m512d, 8, _mm512_loadu_pd,
    _mm512_storeu_pd, _mm512_set1_pd, Sleef_tanhd8_u10avx512f, Sleef_expd8_u10avx512f,
    Sleef_powd8_u10avx512f)
#undef CORVALA_VECTOR_KERNELS

#endif

struct Kernels
{
    VectorMath::Detail::Kernel kernels[4];
    int count = 0;

    Kernels()
    {
#ifdef CORVALA_SLEEF_X86
        __builtin_cpu_init();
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
    static const Kernels instance;
    return instance;
}

} // namespace

#pragma GCC diagnostic pop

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

Kernel kernel(int index)
{
    return kernels().kernels[index];
}

} // namespace Detail

} // namespace VectorMath
