/*
 * Explicitly instantiates Matrix<int>, placing its member code in this unit.
 */
#include "matrix.h"

template class Matrix<int>;
