#include "ranktestfunctions.h"

#include "mathdescriptives.h"
#include "vectoroperations.h"

#include <cmath>
#include <limits>

namespace RankTestFunctions {

double rankKeepingNaN(const QVector<double> &values, QVector<double> &ranks)
{
    const double tieSum = VectorOperations::crank(ranks);
    for (int i = 0; i < values.size(); ++i) {
        if (std::isnan(values.at(i)))
            ranks[i] = std::numeric_limits<double>::quiet_NaN();
    }
    return tieSum;
}

QVector<QVariant> rankSumDescriptiveValues(const QVector<QVector<double>> &rankGroups)
{
    QVector<QVariant> values;
    values.reserve(3 * rankGroups.size());
    for (const QVector<double> &group : rankGroups) {
        const double n = group.size();
        const double rankSum = MathDescriptives::sum(group);
        values << n << rankSum / n << rankSum;
    }
    return values;
}

} // namespace RankTestFunctions
