/*
 * Explicitly instantiates Matrix<double>, placing its member code in this unit.
 */
#include "matrix.h"

template class Matrix<double>;
