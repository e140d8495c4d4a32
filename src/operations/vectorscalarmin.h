/*
 * Declares the transform that subtracts the constant #a, its single parameter, from each element
 * of a vector.
 */
#ifndef VECTORSCALARMIN_H
#define VECTORSCALARMIN_H

#include "transformfunction.h"

namespace TransformSequenceUtils {

class VectorScalarMin : public TransformFunction
{
public:
    explicit VectorScalarMin(QObject *parent = nullptr);
    ~VectorScalarMin() override;

    TransformCallable func() override;
};

} // namespace TransformSequenceUtils

#endif // VECTORSCALARMIN_H
