/*
 * Declares the transform that multiplies each element of a vector by the constant #a, its single
 * parameter.
 */
#ifndef VECTORSCALARMUL_H
#define VECTORSCALARMUL_H

#include "transformfunction.h"

namespace TransformSequenceUtils {

class VectorScalarMul : public TransformFunction
{
public:
    explicit VectorScalarMul(QObject *parent = nullptr);
    ~VectorScalarMul() override;

    TransformCallable func() override;
};

} // namespace TransformSequenceUtils

#endif // VECTORSCALARMUL_H
