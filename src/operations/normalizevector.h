/*
 * Declares a transform without parameters; func() returns the callable that normalizes a vector in
 * place.
 */
#ifndef NORMALIZEVECTOR_H
#define NORMALIZEVECTOR_H

#include "transformfunction.h"

namespace TransformSequenceUtils {

class NormalizeVector : public TransformFunction
{
public:
    explicit NormalizeVector(QObject *parent = nullptr);
    ~NormalizeVector() override;

    TransformCallable func() override;
};

} // namespace TransformSequenceUtils

#endif // NORMALIZEVECTOR_H
