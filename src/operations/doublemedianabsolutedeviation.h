/*
 * Declares the transform for the double median absolute deviation, a TransformFunction without
 * parameters whose func() returns a callable that works in place.
 */
#ifndef DOUBLEMEDIANABSOLUTEDEVIATION_H
#define DOUBLEMEDIANABSOLUTEDEVIATION_H

#include "transformfunction.h"

namespace TransformSequenceUtils {

class DoubleMedianAbsoluteDeviation : public TransformFunction
{
public:
    explicit DoubleMedianAbsoluteDeviation(QObject *parent = nullptr);
    ~DoubleMedianAbsoluteDeviation() override;

    TransformCallable func() override;
};

} // namespace TransformSequenceUtils

#endif // DOUBLEMEDIANABSOLUTEDEVIATION_H
