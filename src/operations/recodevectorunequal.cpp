/*
 * Supplies a transform that keeps values equal to #a and replaces the others by #b. With #a = 0
 * and #b = 1, the values 0, 2, NaN become 0, 1, 1.
 */
#include "recodevectorunequal.h"

#include <cmath>

namespace TransformSequenceUtils {

RecodeVectorUnequal::RecodeVectorUnequal(QObject *parent)
    : TransformFunction(parent, QStringLiteral("if (X != #a) then X = #b"),
        { QStringLiteral("#a"), QStringLiteral("#b") },
        { anyNumberValidator(), anyNumberValidator() })
{
}

RecodeVectorUnequal::~RecodeVectorUnequal()
{
    deleteParameterValidators();
}

// A value within the tolerance is returned as it is, not rounded to a: with a = 0, 1e-17 stays
// 1e-17.
TransformCallable RecodeVectorUnequal::func()
{
    const double a = parameterValue(0);
    const double b = parameterValue(1);
    // Equal within an absolute 2^-52; NaN is unequal to everything.
    return elementwise(
        [a, b](double x) { return std::fabs(x - a) <= 2.220446049250313e-16 ? x : b; });
}

} // namespace TransformSequenceUtils
