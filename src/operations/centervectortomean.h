/*
 * Declares the mean-centring transform as a TransformFunction whose func() returns the in-place
 * operation, independent of the object that made it.
 */
#ifndef CENTERVECTORTOMEAN_H
#define CENTERVECTORTOMEAN_H

#include "transformfunction.h"

namespace TransformSequenceUtils {

class CenterVectorToMean : public TransformFunction
{
public:
    explicit CenterVectorToMean(QObject *parent = nullptr);
    ~CenterVectorToMean() override;

    TransformCallable func() override;
};

} // namespace TransformSequenceUtils

#endif // CENTERVECTORTOMEAN_H
