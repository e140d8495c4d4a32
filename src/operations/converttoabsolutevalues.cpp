/*
 * Replaces each element of a vector by its magnitude, by handing a function of one number to
 * elementwise().
 */
#include "converttoabsolutevalues.h"

#include <cmath>

namespace TransformSequenceUtils {

ConvertToAbsoluteValues::ConvertToAbsoluteValues(QObject *parent)
    : TransformFunction(parent, QStringLiteral("Convert values to absolute"), {}, {})
{
}

ConvertToAbsoluteValues::~ConvertToAbsoluteValues()
{
    deleteParameterValidators();
}

TransformCallable ConvertToAbsoluteValues::func()
{
    // fabs keeps the fraction: -2.5 becomes 2.5. A NaN stays NaN.
    return elementwise([](double x) { return std::fabs(x); });
}

} // namespace TransformSequenceUtils
