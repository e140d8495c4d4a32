/*
 * Applies the double median absolute deviation to a vector in place; func() only wraps the shared
 * function of that name, which does the calculation.
 */
#include "doublemedianabsolutedeviation.h"

#include "transformsequenceutils.h"

namespace TransformSequenceUtils {

DoubleMedianAbsoluteDeviation::DoubleMedianAbsoluteDeviation(QObject *parent)
    : TransformFunction(
        parent, QStringLiteral("Convert to double median absolute deviation"), {}, {})
{
}

DoubleMedianAbsoluteDeviation::~DoubleMedianAbsoluteDeviation()
{
    deleteParameterValidators();
}

TransformCallable DoubleMedianAbsoluteDeviation::func()
{
    // The lambda captures nothing, so it does not depend on this object's lifetime.
    return [](QVector<double> &x) { doubleMedianAbsoluteDeviation(x); };
}

} // namespace TransformSequenceUtils
