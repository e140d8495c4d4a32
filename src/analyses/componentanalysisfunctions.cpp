#include "componentanalysisfunctions.h"

#include "fastdistancecorrelation.h"

#include <cmath>

namespace ComponentAnalysisFunctions {

double DistanceCovarianceFunction::operator()(
    const QVector<double> &x, const QVector<double> &y) const
{
    const QVector<double> moments
        = FastDistanceCorrelation::fastDistanceCovariance(x, y, false, false);
    return moments.isEmpty() ? std::nan("") : std::sqrt(moments.at(0));
}

double ComponentDistanceCorrelation::operator()(
    const QVector<double> &x, const QVector<double> &y) const
{
    return FastDistanceCorrelation::fastDistanceCorrelation(x, y, false);
}

} // namespace ComponentAnalysisFunctions
