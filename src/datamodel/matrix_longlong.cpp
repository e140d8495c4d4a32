/*
 * Explicitly instantiates Matrix<long long>, placing its member code in this unit.
 */
#include "matrix.h"

template class Matrix<long long>;
