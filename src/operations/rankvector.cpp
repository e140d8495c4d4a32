/*
 * Supplies the "Rank vector" transform, which takes no parameters and passes the vector by
 * reference to VectorOperations::crank().
 */
#include "rankvector.h"

#include "vectoroperations.h"

namespace TransformSequenceUtils {

RankVector::RankVector(QObject *parent)
    : TransformFunction(parent, QStringLiteral("Rank vector"), {}, {})
{
}

RankVector::~RankVector()
{
    deleteParameterValidators();
}

TransformCallable RankVector::func()
{
    return [](QVector<double> &x) { VectorOperations::crank(x); };
}

} // namespace TransformSequenceUtils
