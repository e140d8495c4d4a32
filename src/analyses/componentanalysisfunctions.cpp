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

QPair<LogListModel::Type, QString> eigenSolverOutcome(int info)
{
    if (info < 0)
        return { LogListModel::Error,
            QStringLiteral("DSTEGR: ") + QString::number(-info)
                + QStringLiteral("th parameter had illegal value") };
    if (info == 0)
        return { LogListModel::Message, QStringLiteral("DSTEGR: Algorithm succeeded") };
    if (info == 1)
        return { LogListModel::Error, QStringLiteral("DSTEGR: Algorithm failed to converge") };
    if (info == 2)
        return { LogListModel::Error,
            QStringLiteral("DSTEGR: Inverse iteration failed to converge") };
    return { LogListModel::Error,
        QStringLiteral("DSTEGR: Algorithm failed with INFO ") + QString::number(info) };
}

} // namespace ComponentAnalysisFunctions
