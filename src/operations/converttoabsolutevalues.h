/*
 * Declares the absolute-value transform, a TransformFunction that has no parameters and supplies
 * its operation on a vector through func().
 */
#ifndef CONVERTTOABSOLUTEVALUES_H
#define CONVERTTOABSOLUTEVALUES_H

#include "transformfunction.h"

namespace TransformSequenceUtils {

class ConvertToAbsoluteValues : public TransformFunction
{
public:
    explicit ConvertToAbsoluteValues(QObject *parent = nullptr);
    ~ConvertToAbsoluteValues() override;

    TransformCallable func() override;
};

} // namespace TransformSequenceUtils

#endif // CONVERTTOABSOLUTEVALUES_H
