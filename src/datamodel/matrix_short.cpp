/*
 * Explicitly instantiates Matrix<short>, placing its member code in this unit.
 */
#include "matrix.h"

template class Matrix<short>;
