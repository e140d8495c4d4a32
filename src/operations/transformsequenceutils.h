#ifndef TRANSFORMSEQUENCEUTILS_H
#define TRANSFORMSEQUENCEUTILS_H

#include <QVector>

// The vector transforms of the transform sequence that are more than one pass over the elements.
// Each rewrites x in place and keeps its length; an empty vector stays empty.
namespace TransformSequenceUtils {

// Maps the value at percentile pLow to newLow, rising by newRange / |U - L| per unit, where L and
// U are the values at pLow and pHigh, interpolated between the sorted numbers of x (NaN left
// out). Percentiles are clamped into 0..1; a NaN percentile makes every element NaN.
void rescaleVectorWithTwoPercentiles(
    QVector<double> &x, double pLow, double pHigh, double newLow, double newRange);

// |x - m| / MAD_low for x <= m, else |x - m| / MAD_high, with m the median of the numbers and
// MAD_low and MAD_high the medians of the deviations at or below and above it. NaN stays NaN.
void doubleMedianAbsoluteDeviation(QVector<double> &x);

// The resolution-based outlier score of every element. NaN and infinite elements are left out
// and score NaN; the others are scored among themselves. O(n) memory, O(n (n + m)) time for m
// radii.
void resolutionBasedOutlierScore(QVector<double> &x);

} // namespace TransformSequenceUtils

#endif // TRANSFORMSEQUENCEUTILS_H
