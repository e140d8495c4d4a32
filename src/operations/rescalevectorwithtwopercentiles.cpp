/*
 * Packs a rescaling by two percentiles as a transform with four parameters: the constructor sets
 * their names and validators, and func turns the current values into a callable.
 */
#include "rescalevectorwithtwopercentiles.h"

#include "transformsequenceutils.h"

#include <cmath>

namespace TransformSequenceUtils {

RescaleVectorWithTwoPercentiles::RescaleVectorWithTwoPercentiles(QObject *parent)
    : TransformFunction(parent,
        QStringLiteral("Rescale vector with two percentiles: lower percentile = #a; upper "
                       "percentile = #b, new value of lower percentile = #c, new value of "
                       "upper percentile = #d"),
        { QStringLiteral("lower percentile #a"), QStringLiteral("upper percentile #b"),
            QStringLiteral("new value for lower percentile #c"),
            QStringLiteral("new value for upper percentile #d") },
        { fractionValidator(), fractionValidator(), anyNumberValidator(), anyNumberValidator() })
{
}

RescaleVectorWithTwoPercentiles::~RescaleVectorWithTwoPercentiles()
{
    deleteParameterValidators();
}

TransformCallable RescaleVectorWithTwoPercentiles::func()
{
    // Indexes 0 to 3 follow the order of the names #a to #d in the constructor.
    const double lowerPercentile = parameterValue(0);
    const double upperPercentile = parameterValue(1);
    const double newLow = parameterValue(2);
    // The helper takes the low value and a width, not two end values: #c = 2 and #d = 5 pass 2 and
    // 3.
    const double newRange = std::fabs(parameterValue(3) - newLow);
    return [lowerPercentile, upperPercentile, newLow, newRange](QVector<double> &x) {
        rescaleVectorWithTwoPercentiles(x, lowerPercentile, upperPercentile, newLow, newRange);
    };
}

} // namespace TransformSequenceUtils
