/*
 * Subtracts each element from a constant, so this is a difference and not a minimum: with #a = 10,
 * 3 becomes 7.
 */
#include "scalarvectormin.h"

namespace TransformSequenceUtils {

ScalarVectorMin::ScalarVectorMin(QObject *parent)
    : TransformFunction(
        parent, QStringLiteral("X = #a - X"), { QStringLiteral("#a") }, { anyNumberValidator() })
{
}

ScalarVectorMin::~ScalarVectorMin()
{
    deleteParameterValidators();
}

TransformCallable ScalarVectorMin::func()
{
    const double a = parameterValue(0);
    return elementwise([a](double x) { return a - x; });
}

} // namespace TransformSequenceUtils
