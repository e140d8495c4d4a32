#include "logtransformvector.h"

#include <cmath>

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
    const double a = parameterValue(0);
    return [a](QVector<double> &x) {
        const double logarithmOfBase = std::log(a);
        double *data = x.data();
        for (int i = 0; i < x.size(); ++i)
            data[i] = std::log(data[i]) / logarithmOfBase;
    };
}

} // namespace TransformSequenceUtils
