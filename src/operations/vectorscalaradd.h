/*
 * Declares the transform that adds the constant #a, its single parameter, to each element of a
 * vector.
 */
#ifndef VECTORSCALARADD_H
#define VECTORSCALARADD_H

#include "transformfunction.h"

namespace TransformSequenceUtils {

class VectorScalarAdd : public TransformFunction
{
public:
    explicit VectorScalarAdd(QObject *parent = nullptr);
    ~VectorScalarAdd() override;

    TransformCallable func() override;
};

} // namespace TransformSequenceUtils

#endif // VECTORSCALARADD_H
