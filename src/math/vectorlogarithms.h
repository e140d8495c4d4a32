#ifndef VECTORLOGARITHMS_H
#define VECTORLOGARITHMS_H

#include <QtGlobal>

// Logarithms over a whole array: eight at a time with AVX-512 where the processor has it, the
// scalar libm loop elsewhere. Each result is a vector ln(x) within 1 ulp of std::log(x), and
// equal to it in all but about one case in ten thousand, divided by std::log(base) as the
// scalar form divides; the quotient stays within 2 ulp of std::log(x) / std::log(base). 0 gives
// -infinity, negatives and -infinity NaN, NaN stays NaN; base 1 divides by 0.
namespace VectorLogarithms {

// ln(x[i]) in place.
void log_inplace(double *x, qsizetype n);

// ln(x[i]) / ln(base) in place; base e (whose logarithm is exactly 1) skips the division.
void logOfBase_inplace(double *x, qsizetype n, double base);

namespace Detail {

// One implementation of the natural logarithm over an array. The tests run every one the
// processor can execute, not only the one chosen here.
struct Kernel
{
    const char *name;
    void (*logOfBase)(double *x, qsizetype n, double logarithmOfBase, bool divide);
};

// The kernels this processor can run, the widest first; the scalar loop is always last.
int kernelCount();
Kernel kernel(int index);

} // namespace Detail

} // namespace VectorLogarithms

#endif // VECTORLOGARITHMS_H
