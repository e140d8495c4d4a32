/*
 * Makes "constant divided by element" available as a TransformFunction with one parameter, read
 * when func is called.
 */
#ifndef SCALARVECTORDIV_H
#define SCALARVECTORDIV_H

#include "transformfunction.h"

namespace TransformSequenceUtils {

class ScalarVectorDiv : public TransformFunction
{
public:
    explicit ScalarVectorDiv(QObject *parent = nullptr);
    ~ScalarVectorDiv() override;

    TransformCallable func() override;
};

} // namespace TransformSequenceUtils

#endif // SCALARVECTORDIV_H
