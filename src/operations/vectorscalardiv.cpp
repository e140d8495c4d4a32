/*
 * Divides each element by one number, read once when func builds the callable; a zero #a turns 3
 * into infinity and 0 into NaN.
 */
#include "vectorscalardiv.h"

namespace TransformSequenceUtils {

VectorScalarDiv::VectorScalarDiv(QObject *parent)
    : TransformFunction(
        parent, QStringLiteral("X = X / #a"), { QStringLiteral("#a") }, { anyNumberValidator() })
{
}

VectorScalarDiv::~VectorScalarDiv()
{
    deleteParameterValidators();
}

TransformCallable VectorScalarDiv::func()
{
    const double a = parameterValue(0);
    return elementwise([a](double x) { return x / a; });
}

} // namespace TransformSequenceUtils
