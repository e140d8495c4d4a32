/*
 * Declares the transform that recodes values from a threshold upwards, the threshold itself
 * included, to one fixed number.
 */
#ifndef RECODEVECTOREQUALORGREATER_H
#define RECODEVECTOREQUALORGREATER_H

#include "transformfunction.h"

namespace TransformSequenceUtils {

class RecodeVectorEqualOrGreater : public TransformFunction
{
public:
    explicit RecodeVectorEqualOrGreater(QObject *parent = nullptr);
    ~RecodeVectorEqualOrGreater() override;

    TransformCallable func() override;
};

} // namespace TransformSequenceUtils

#endif // RECODEVECTOREQUALORGREATER_H
