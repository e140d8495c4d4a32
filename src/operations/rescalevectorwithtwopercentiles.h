/*
 * Makes rescaling by two percentiles available as a TransformFunction, whose func returns a
 * callable that keeps its own copy of the four parameter values.
 */
#ifndef RESCALEVECTORWITHTWOPERCENTILES_H
#define RESCALEVECTORWITHTWOPERCENTILES_H

#include "transformfunction.h"

namespace TransformSequenceUtils {

class RescaleVectorWithTwoPercentiles : public TransformFunction
{
public:
    explicit RescaleVectorWithTwoPercentiles(QObject *parent = nullptr);
    ~RescaleVectorWithTwoPercentiles() override;

    TransformCallable func() override;
};

} // namespace TransformSequenceUtils

#endif // RESCALEVECTORWITHTWOPERCENTILES_H
