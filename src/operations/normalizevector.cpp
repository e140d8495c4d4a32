/*
 * Supplies the "Normalize vector" transform, which takes no parameters and lets
 * VectorOperations::normalizeVector_inplace() overwrite the vector it is given.
 */
#include "normalizevector.h"

#include "vectoroperations.h"

namespace TransformSequenceUtils {

NormalizeVector::NormalizeVector(QObject *parent)
    : TransformFunction(parent, QStringLiteral("Normalize vector"), {}, {})
{
}

NormalizeVector::~NormalizeVector()
{
    deleteParameterValidators();
}

TransformCallable NormalizeVector::func()
{
    return [](QVector<double> &x) { VectorOperations::normalizeVector_inplace(x); };
}

} // namespace TransformSequenceUtils
