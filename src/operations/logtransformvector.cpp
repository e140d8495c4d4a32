/*
 * Takes the logarithm of each element in place, to a base the user enters as the parameter #a.
 */
#include "logtransformvector.h"

#include "vectorlogarithms.h"

namespace TransformSequenceUtils {

LogTransformVector::LogTransformVector(QObject *parent)
    : TransformFunction(
        parent, QStringLiteral("X = Log#a(X)"), { QStringLiteral("#a") }, { anyNumberValidator() })
{
}

LogTransformVector::~LogTransformVector()
{
    deleteParameterValidators();
}

TransformCallable LogTransformVector::func()
{
    // The base is read when func() is called and captured by value, so later edits of the
    // parameter do not alter this callable.
    const double a = parameterValue(0);
    return [a](QVector<double> &x) {
        if (!x.isEmpty())
            VectorLogarithms::logOfBase_inplace(x.data(), x.size(), a);
    };
}

} // namespace TransformSequenceUtils
