/*
 * Adds one number to each element; func reads it once and captures it by value, so a callable
 * keeps the number it was built with.
 */
#include "vectorscalaradd.h"

namespace TransformSequenceUtils {

VectorScalarAdd::VectorScalarAdd(QObject *parent)
    : TransformFunction(
        parent, QStringLiteral("X = X + #a"), { QStringLiteral("#a") }, { anyNumberValidator() })
{
}

VectorScalarAdd::~VectorScalarAdd()
{
    deleteParameterValidators();
}

TransformCallable VectorScalarAdd::func()
{
    const double a = parameterValue(0);
    return elementwise([a](double x) { return a + x; });
}

} // namespace TransformSequenceUtils
