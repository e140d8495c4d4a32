/*
 * Ranks values in place, totals the ranks of each group and fills in the descriptors that k-sample
 * rank tests share. The functions keep no state, and their order matters: ranks have to be made by
 * rankKeepingNaN before they are grouped and handed to rankSumDescriptiveValues.
 */
#include "ranktestfunctions.h"

#include "mathdescriptives.h"
#include "vectoroperations.h"

#include <cmath>
#include <limits>

namespace RankTestFunctions {

TestDescriptors descriptors(const QString &name)
{
    TestDescriptors d;
    d.nameOfStatisticalTest = name;
    d.testDescriptiveLabels = QStringList { name, QStringLiteral("degree of freedoms"),
                                            QStringLiteral("Significance (2-tailed)") };
    d.sampleDescriptiveLabels = QStringList { QStringLiteral("Count"), QStringLiteral("Mean rank"),
                                              QStringLiteral("Sum of ranks") };
    d.rankedBased = true;
    d.nameOfEffectSize = QStringLiteral("Not applicable");
    d.effectSizeTransformation = BaseStatisticalTest::NoTransformation;
    d.hasEffectSize = false;
    d.nameOfTransformedEffectSize = QStringLiteral("Not applicable");
    d.maximumNumberOfSamples = 2147483647;
    d.minimumNumberOfItemsPerSample = 2;
    d.minimumNumberOfSamples = 2;
    return d;
}

double rankKeepingNaN(const QVector<double> &values, QVector<double> &ranks)
{
    const double tieSum = VectorOperations::crank(ranks);
    // crank has overwritten ranks by now, so the NaNs can only be found in values; both vectors
    // must have the same length and order.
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
        // Ranks 1, 2.5 and 2.5 give count 3, mean rank 2 and rank sum 6.
        const double n = group.size();
        const double rankSum = MathDescriptives::sum(group);
        values << n << rankSum / n << rankSum;
    }
    return values;
}

} // namespace RankTestFunctions
