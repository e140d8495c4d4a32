/*
 * Declares the transform that recodes values up to a threshold, the threshold itself included, to
 * one fixed number.
 */
#ifndef RECODEVECTOREQUALORLESS_H
#define RECODEVECTOREQUALORLESS_H

#include "transformfunction.h"

namespace TransformSequenceUtils {

class RecodeVectorEqualOrLess : public TransformFunction
{
public:
    explicit RecodeVectorEqualOrLess(QObject *parent = nullptr);
    ~RecodeVectorEqualOrLess() override;

    TransformCallable func() override;
};

} // namespace TransformSequenceUtils

#endif // RECODEVECTOREQUALORLESS_H
