/*
 * Declares a transform without parameters; func() returns the callable that ranks a vector.
 */
#ifndef RANKVECTOR_H
#define RANKVECTOR_H

#include "transformfunction.h"

namespace TransformSequenceUtils {

class RankVector : public TransformFunction
{
public:
    explicit RankVector(QObject *parent = nullptr);
    ~RankVector() override;

    TransformCallable func() override;
};

} // namespace TransformSequenceUtils

#endif // RANKVECTOR_H
