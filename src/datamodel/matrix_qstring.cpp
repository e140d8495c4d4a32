/*
 * Explicitly instantiates Matrix<QString>, placing its member code in this unit.
 */
#include "matrix.h"

template class Matrix<QString>;
