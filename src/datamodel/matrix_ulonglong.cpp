/*
 * Explicitly instantiates Matrix<unsigned long long>, placing its member code in this unit.
 */
#include "matrix.h"

template class Matrix<unsigned long long>;
