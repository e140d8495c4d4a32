/*
 * Explicitly instantiates Matrix<float>, placing its member code in this unit.
 */
#include "matrix.h"

template class Matrix<float>;
