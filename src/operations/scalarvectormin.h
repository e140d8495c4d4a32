/*
 * Makes "constant minus element" available as a TransformFunction with one parameter, read when
 * func is called.
 */
#ifndef SCALARVECTORMIN_H
#define SCALARVECTORMIN_H

#include "transformfunction.h"

namespace TransformSequenceUtils {

class ScalarVectorMin : public TransformFunction
{
public:
    explicit ScalarVectorMin(QObject *parent = nullptr);
    ~ScalarVectorMin() override;

    TransformCallable func() override;
};

} // namespace TransformSequenceUtils

#endif // SCALARVECTORMIN_H
