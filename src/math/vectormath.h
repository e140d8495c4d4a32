#ifndef VECTORMATH_H
#define VECTORMATH_H

#include <QtGlobal>

// Element functions over whole arrays from SLEEF's 1.0-ulp functions, at the widest vector width
// the processor runs (AVX-512, AVX2 with FMA, SSE2), or SLEEF's scalar code elsewhere. Every
// element of one process goes through the same kernel, the last partial vector included, so a
// value does not depend on where in an array it stands. Special values follow the C library:
// tanh(±inf) = ±1, exp(-inf) = 0, exp(inf) = inf, NaN stays NaN.
namespace VectorMath {

void tanh_inplace(double *x, qsizetype n);
void exp_inplace(double *x, qsizetype n);
// x[i] to the power exponent.
void pow_inplace(double *x, qsizetype n, double exponent);

// One value through the same kernel as the arrays.
double tanh(double x);
double exp(double x);
double pow(double x, double exponent);

namespace Detail {

// One vector width of the functions. The tests run every one the processor can execute, not
// only the one chosen here.
struct Kernel
{
    const char *name;
    void (*tanh)(double *x, qsizetype n);
    void (*exp)(double *x, qsizetype n);
    void (*pow)(double *x, qsizetype n, double exponent);
};

// The kernels this processor can run, the widest first; the scalar one is always last.
int kernelCount();
Kernel kernel(int index);

} // namespace Detail

} // namespace VectorMath

#endif // VECTORMATH_H
