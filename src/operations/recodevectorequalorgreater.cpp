/*
 * Supplies a transform that replaces values at or above #a by #b. With #a = 5 and #b = 0, the
 * values 3, 5, 7 become 3, 0, 0.
 */
#include "recodevectorequalorgreater.h"

namespace TransformSequenceUtils {

RecodeVectorEqualOrGreater::RecodeVectorEqualOrGreater(QObject *parent)
    : TransformFunction(parent, QStringLiteral("if (X >= #a) then X = #b"),
        { QStringLiteral("#a"), QStringLiteral("#b") },
        { anyNumberValidator(), anyNumberValidator() })
{
}

RecodeVectorEqualOrGreater::~RecodeVectorEqualOrGreater()
{
    deleteParameterValidators();
}

TransformCallable RecodeVectorEqualOrGreater::func()
{
    // Read once here, so the callable keeps these numbers. NaN fails the comparison and stays.
    const double a = parameterValue(0);
    const double b = parameterValue(1);
    return elementwise([a, b](double x) { return x >= a ? b : x; });
}

} // namespace TransformSequenceUtils
