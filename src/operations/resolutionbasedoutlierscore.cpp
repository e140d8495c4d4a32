/*
 * Wraps the helper resolutionBasedOutlierScore as a transform without parameters: the name and
 * validator lists are empty, and the callable captures nothing.
 */
#include "resolutionbasedoutlierscore.h"

#include "transformsequenceutils.h"

namespace TransformSequenceUtils {

ResolutionBasedOutlierScore::ResolutionBasedOutlierScore(QObject *parent)
    : TransformFunction(parent, QStringLiteral("Convert to resolution based outlier score"), {}, {})
{
}

ResolutionBasedOutlierScore::~ResolutionBasedOutlierScore()
{
    deleteParameterValidators();
}

TransformCallable ResolutionBasedOutlierScore::func()
{
    return [](QVector<double> &x) { resolutionBasedOutlierScore(x); };
}

} // namespace TransformSequenceUtils
