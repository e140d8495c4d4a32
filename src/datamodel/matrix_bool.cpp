/*
 * Explicitly instantiates Matrix<bool>, placing its member code in this unit.
 */
#include "matrix.h"

template class Matrix<bool>;
