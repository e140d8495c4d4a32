#ifndef VECTORMATHKERNELS_H
#define VECTORMATHKERNELS_H

#include <QtGlobal>

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CORVALA_SLEEF_X86 1
#include <immintrin.h>
#endif

// SLEEF's own header declares its vector functions only for the widths the whole translation
// unit is compiled for; each width here declares its own functions alone.
extern "C" {
double Sleef_tanhd1_u10purec(double);
double Sleef_expd1_u10purec(double);
double Sleef_powd1_u10purec(double, double);
}

#ifdef CORVALA_SLEEF_X86

// The vector widths of VectorMath. AVX2 and AVX-512 each have a translation unit of their own,
// compiled for that width alone: clang decides how a vector argument is passed by the flags of
// the whole unit, not by a function's target attribute, and SLEEF takes its vectors in registers.
// Those units include nothing but this header, so that no inline function of another header is
// emitted there with instructions that other processors lack.
namespace VectorMath::Detail {

void tanhSse2(double *x, qsizetype n);
void expSse2(double *x, qsizetype n);
void powSse2(double *x, qsizetype n, double exponent);
void tanhAvx2(double *x, qsizetype n);
void expAvx2(double *x, qsizetype n);
void powAvx2(double *x, qsizetype n, double exponent);
void tanhAvx512(double *x, qsizetype n);
void expAvx512(double *x, qsizetype n);
void powAvx512(double *x, qsizetype n, double exponent);

} // namespace VectorMath::Detail

// Whole vectors in place; the last partial one goes through the same function from a zeroed
// buffer.
#define CORVALA_VECTOR_KERNELS(suffix, V, W, load, store, broadcast, tanhOf, expOf, powOf)         \
    namespace {                                                                                    \
    template <V (*F)(V)> void apply##suffix(double *x, qsizetype n)                                \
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
    }                                                                                              \
    void VectorMath::Detail::tanh##suffix(double *x, qsizetype n)                                  \
    {                                                                                              \
        apply##suffix<tanhOf>(x, n);                                                               \
    }                                                                                              \
    void VectorMath::Detail::exp##suffix(double *x, qsizetype n)                                   \
    {                                                                                              \
        apply##suffix<expOf>(x, n);                                                                \
    }                                                                                              \
    void VectorMath::Detail::pow##suffix(double *x, qsizetype n, double exponent)                  \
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

#endif

#endif // VECTORMATHKERNELS_H
