/*
 * Declares the transform that recodes everything except one given number to another fixed number.
 */
#ifndef RECODEVECTORUNEQUAL_H
#define RECODEVECTORUNEQUAL_H

#include "transformfunction.h"

namespace TransformSequenceUtils {

class RecodeVectorUnequal : public TransformFunction
{
public:
    explicit RecodeVectorUnequal(QObject *parent = nullptr);
    ~RecodeVectorUnequal() override;

    TransformCallable func() override;
};

} // namespace TransformSequenceUtils

#endif // RECODEVECTORUNEQUAL_H
