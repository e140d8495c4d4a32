/*
 * Multiplies each element by one number that func reads once and captures by value; a NaN element
 * stays NaN, even with #a = 0.
 */
#include "vectorscalarmul.h"

namespace TransformSequenceUtils {

VectorScalarMul::VectorScalarMul(QObject *parent)
    : TransformFunction(
        parent, QStringLiteral("X = #a * X"), { QStringLiteral("#a") }, { anyNumberValidator() })
{
}

VectorScalarMul::~VectorScalarMul()
{
    deleteParameterValidators();
}

TransformCallable VectorScalarMul::func()
{
    const double a = parameterValue(0);
    return elementwise([a](double x) { return a * x; });
}

} // namespace TransformSequenceUtils
