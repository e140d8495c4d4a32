/*
 * Creates the transform objects, owns them for its own lifetime and offers their texts in the same
 * order. A position in the texts is therefore also the position of the object in
 * d_transformFunctions.
 */
#include "transformfunctionlist.h"

#include "centervectortomean.h"
#include "converttoabsolutevalues.h"
#include "doublemedianabsolutedeviation.h"
#include "logtransformvector.h"
#include "normalizevector.h"
#include "rankvector.h"
#include "recodevectorequalorgreater.h"
#include "recodevectorequalorless.h"
#include "recodevectorunequal.h"
#include "rescalevectorwithtwopercentiles.h"
#include "resolutionbasedoutlierscore.h"
#include "scalarvectordiv.h"
#include "scalarvectormin.h"
#include "standardizevector.h"
#include "vectorscalaradd.h"
#include "vectorscalardiv.h"
#include "vectorscalarmin.h"
#include "vectorscalarmul.h"

namespace TransformSequenceUtils {

// The order is the index users work with: VectorScalarAdd is 0, LogTransformVector 6,
// ConvertToAbsoluteValues 17. An insertion in the middle shifts every later index.
TransformFunctionList::TransformFunctionList()
    : d_transformFunctions { new VectorScalarAdd, new VectorScalarMin, new ScalarVectorMin,
        new VectorScalarMul, new VectorScalarDiv, new ScalarVectorDiv, new LogTransformVector,
        new CenterVectorToMean, new StandardizeVector, new NormalizeVector,
        new RescaleVectorWithTwoPercentiles, new RankVector, new RecodeVectorEqualOrLess,
        new RecodeVectorEqualOrGreater, new RecodeVectorUnequal, new DoubleMedianAbsoluteDeviation,
        new ResolutionBasedOutlierScore, new ConvertToAbsoluteValues }
{
}

TransformFunctionList::~TransformFunctionList()
{
    // Pointers taken from the list dangle after this.
    qDeleteAll(d_transformFunctions);
}

QStringList TransformFunctionList::functionDescriptions() const
{
    QStringList descriptions;
    // The unreplaced text still shows "#a" and the like, so the entries do not depend on what was
    // typed.
    for (const TransformFunction *function : d_transformFunctions)
        descriptions.append(function->functionDescriptionWithoutParametersReplacement());
    return descriptions;
}

} // namespace TransformSequenceUtils
