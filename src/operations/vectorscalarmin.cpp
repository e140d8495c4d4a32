/*
 * Subtracts one number from each element; func captures it by value, so with #a = 2 the callable
 * turns 5 into 3.
 */
#include "vectorscalarmin.h"

namespace TransformSequenceUtils {

VectorScalarMin::VectorScalarMin(QObject *parent)
    : TransformFunction(
        parent, QStringLiteral("X = X - #a"), { QStringLiteral("#a") }, { anyNumberValidator() })
{
}

VectorScalarMin::~VectorScalarMin()
{
    deleteParameterValidators();
}

TransformCallable VectorScalarMin::func()
{
    const double a = parameterValue(0);
    return elementwise([a](double x) { return x - a; });
}

} // namespace TransformSequenceUtils
