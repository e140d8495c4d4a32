/*
 * Shifts a vector so that its mean becomes zero; func() hands out a callable that rewrites the
 * caller's vector in place and captures nothing of this object.
 */
#include "centervectortomean.h"

#include "mathdescriptives.h"

namespace TransformSequenceUtils {

CenterVectorToMean::CenterVectorToMean(QObject *parent)
    : TransformFunction(parent, QStringLiteral("Center vector to mean"), {}, {})
{
}

CenterVectorToMean::~CenterVectorToMean()
{
    deleteParameterValidators();
}

TransformCallable CenterVectorToMean::func()
{
    // The mean is taken once, before any element changes.
    return [](QVector<double> &x) {
        // An empty vector is left as it is, so the mean is not asked for zero elements.
        if (x.isEmpty())
            return;
        // With x = {1, 2, 6} the mean is 3 and the result is {-2, -1, 3}.
        const double mean = MathDescriptives::mean(x);
        double *data = x.data();
        for (int i = 0; i < x.size(); ++i)
            data[i] = data[i] - mean;
    };
}

} // namespace TransformSequenceUtils
