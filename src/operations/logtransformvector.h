/*
 * Declares the logarithm transform, a TransformFunction with one parameter, the base, which func()
 * fixes in the callable it returns.
 */
#ifndef LOGTRANSFORMVECTOR_H
#define LOGTRANSFORMVECTOR_H

#include "transformfunction.h"

namespace TransformSequenceUtils {

class LogTransformVector : public TransformFunction
{
public:
    explicit LogTransformVector(QObject *parent = nullptr);
    ~LogTransformVector() override;

    TransformCallable func() override;
};

} // namespace TransformSequenceUtils

#endif // LOGTRANSFORMVECTOR_H
