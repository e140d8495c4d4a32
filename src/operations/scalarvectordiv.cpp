/*
 * Divides a constant by each element: with #a = 6, an element 3 becomes 2, while a zero element
 * gives infinity or NaN.
 */
#include "scalarvectordiv.h"

namespace TransformSequenceUtils {

ScalarVectorDiv::ScalarVectorDiv(QObject *parent)
    : TransformFunction(
        parent, QStringLiteral("X = #a / X"), { QStringLiteral("#a") }, { anyNumberValidator() })
{
}

ScalarVectorDiv::~ScalarVectorDiv()
{
    deleteParameterValidators();
}

TransformCallable ScalarVectorDiv::func()
{
    const double a = parameterValue(0);
    return elementwise([a](double x) { return a / x; });
}

} // namespace TransformSequenceUtils
