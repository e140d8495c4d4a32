/*
 * Declares the transform that divides each element of a vector by the constant #a, its single
 * parameter.
 */
#ifndef VECTORSCALARDIV_H
#define VECTORSCALARDIV_H

#include "transformfunction.h"

namespace TransformSequenceUtils {

class VectorScalarDiv : public TransformFunction
{
public:
    explicit VectorScalarDiv(QObject *parent = nullptr);
    ~VectorScalarDiv() override;

    TransformCallable func() override;
};

} // namespace TransformSequenceUtils

#endif // VECTORSCALARDIV_H
