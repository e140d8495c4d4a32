#ifndef VECTORLOGARITHMS_H
#define VECTORLOGARITHMS_H

#include <QtGlobal>

// Logarithms over a whole array: eight at a time with AVX-512 where the processor has it, the
// scalar libm loop elsewhere. Bases 2, 10 and e are computed directly, with a final error a
// little over half an ulp, so that they stay within 2 ulp of std::log(x) / std::log(base) and
// give integers exactly where the logarithm is one (log2 of a power of two, log10 of 1000);
// any other base divides a natural logarithm within 1 ulp of std::log(x) by std::log(base), as
// that form does. 0 gives -infinity, negatives and -infinity NaN, NaN stays NaN; base 1
// divides by 0.
namespace VectorLogarithms {

// ln(x[i]) in place.
void log_inplace(double *x, qsizetype n);

// log_base(x[i]) in place.
void logOfBase_inplace(double *x, qsizetype n, double base);

namespace Detail {

// One implementation of the logarithms over an array. The tests run every one the processor can
// execute, not only the one chosen here.
struct Kernel
{
    const char *name;
    void (*logOfBase)(double *x, qsizetype n, double base);
};

// The kernels this processor can run, the widest first; the scalar loop is always last.
int kernelCount();
Kernel kernel(int index);

} // namespace Detail

} // namespace VectorLogarithms

#endif // VECTORLOGARITHMS_H
