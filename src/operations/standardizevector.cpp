/*
 * Wraps the in-place standardization of a vector as a parameterless transform; the callable
 * captures nothing, so it does not depend on this object's lifetime.
 */
#include "standardizevector.h"

#include "vectoroperations.h"

namespace TransformSequenceUtils {

StandardizeVector::StandardizeVector(QObject *parent)
    : TransformFunction(parent, QStringLiteral("Standardize vector"), {}, {})
{
}

StandardizeVector::~StandardizeVector()
{
    deleteParameterValidators();
}

TransformCallable StandardizeVector::func()
{
    return [](QVector<double> &x) { VectorOperations::standardizeVector_inplace(x); };
}

} // namespace TransformSequenceUtils
