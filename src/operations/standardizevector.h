/*
 * Declares a transform that takes no parameters and exposes its work as a callable through func.
 */
#ifndef STANDARDIZEVECTOR_H
#define STANDARDIZEVECTOR_H

#include "transformfunction.h"

namespace TransformSequenceUtils {

class StandardizeVector : public TransformFunction
{
public:
    explicit StandardizeVector(QObject *parent = nullptr);
    ~StandardizeVector() override;

    TransformCallable func() override;
};

} // namespace TransformSequenceUtils

#endif // STANDARDIZEVECTOR_H
