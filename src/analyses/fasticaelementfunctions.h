#ifndef FASTICAELEMENTFUNCTIONS_H
#define FASTICAELEMENTFUNCTIONS_H

#include "vectormath.h"

#include <QtGlobal>

// The element functions of the FastICA updates. Each reads the estimation's scalars (step size,
// sample counts, contrast constants) by reference, so one object serves every iteration, and
// changes nothing: pool threads share them. The powers, tanh and exp are the vector library's
// (within 1 ulp); an inplace form applies the same function to a whole array of its arguments,
// with the same values as the call on each.
namespace FastICAElementFunctions {

struct cubeFunction
{
    double operator()(double y) const
    {
        return VectorMath::pow(y, 3.0);
    }
    static void inplace(double *y, qsizetype n)
    {
        VectorMath::pow_inplace(y, n, 3.0);
    }
};

struct fourthPowerFunction
{
    double operator()(double y) const
    {
        return VectorMath::pow(y, 4.0);
    }
    static void inplace(double *y, qsizetype n)
    {
        VectorMath::pow_inplace(y, n, 4.0);
    }
};

struct squareFunction
{
    double operator()(double y) const { return y * y; }
};

struct sumFunction
{
    double operator()(double b, double x) const { return b + x; }
};

struct differenceFunction
{
    double operator()(double p, double v) const { return p - v; }
};

struct scaleByStepSizeFunction
{
    const double &mu;
    double operator()(double x) const { return mu * x; }
};

struct scaleByA1Function
{
    const double &a1;
    double operator()(double x) const { return a1 * x; }
};

// x / ms′, the number of samples that enter the update.
struct divideBySampleCountFunction
{
    const double &sampleCount;
    double operator()(double x) const { return x / sampleCount; }
};

struct powerThreeBasicUpdateFunction
{
    const double &m;
    double operator()(double p, double b) const { return p / m + b * (-3.0); }
};

struct powerThreeSubsetUpdateFunction
{
    double operator()(double p, double b) const { return p + b * (-3.0); }
};

struct powerThreeDenominatorFunction
{
    const double &sampleCount;
    double operator()(double beta) const { return 1.0 / (beta + sampleCount * (-3.0)); }
};

// On values already scaled by a1 (codes 20, 22) construct it with alreadyScaled.
struct hyperbolicTangentFunction
{
    const double &a1;
    bool alreadyScaled = false;
    double argument(double y) const
    {
        return alreadyScaled ? y : y * a1;
    }
    double operator()(double y) const
    {
        return VectorMath::tanh(argument(y));
    }
    void inplace(double *y, qsizetype n) const
    {
        for (qsizetype i = 0; i < n; ++i)
            y[i] = argument(y[i]);
        VectorMath::tanh_inplace(y, n);
    }
};

struct tanhDerivativeFunction
{
    double operator()(double h) const { return 1.0 - h * h; }
};

struct secondTermFunction
{
    const double &sampleCount;
    const double &a1;
    double operator()(double b, double s) const { return b * s / sampleCount * a1; }
};

struct gaussianSecondTermFunction
{
    const double &sampleCount;
    double operator()(double b, double s) const { return b * s / sampleCount; }
};

// On squares q = y².
struct gaussianFactorOfSquareFunction
{
    const double &a2;
    double argument(double q) const
    {
        return q * a2 * (-0.5);
    }
    double operator()(double q) const
    {
        return VectorMath::exp(argument(q));
    }
    void inplace(double *q, qsizetype n) const
    {
        for (qsizetype i = 0; i < n; ++i)
            q[i] = argument(q[i]);
        VectorMath::exp_inplace(q, n);
    }
};

struct gaussianFactorFunction
{
    const double &a2;
    double argument(double y) const
    {
        return y * y * a2 * (-0.5);
    }
    double operator()(double y) const
    {
        return VectorMath::exp(argument(y));
    }
    void inplace(double *y, qsizetype n) const
    {
        for (qsizetype i = 0; i < n; ++i)
            y[i] = argument(y[i]);
        VectorMath::exp_inplace(y, n);
    }
};

// (q, e) on squares and factors.
struct gaussianDerivativeFunction
{
    const double &a2;
    double operator()(double q, double e) const { return (1.0 - q * a2) * e; }
};

struct gaussianDerivativeOfValueFunction
{
    const double &a2;
    double operator()(double y, double e) const { return (1.0 - y * y * a2) * e; }
};

} // namespace FastICAElementFunctions

#endif // FASTICAELEMENTFUNCTIONS_H
