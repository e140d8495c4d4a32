/*
 * Makes the resolution based outlier score available as a TransformFunction that needs no
 * parameter values before func is called.
 */
#ifndef RESOLUTIONBASEDOUTLIERSCORE_H
#define RESOLUTIONBASEDOUTLIERSCORE_H

#include "transformfunction.h"

namespace TransformSequenceUtils {

class ResolutionBasedOutlierScore : public TransformFunction
{
public:
    explicit ResolutionBasedOutlierScore(QObject *parent = nullptr);
    ~ResolutionBasedOutlierScore() override;

    TransformCallable func() override;
};

} // namespace TransformSequenceUtils

#endif // RESOLUTIONBASEDOUTLIERSCORE_H
