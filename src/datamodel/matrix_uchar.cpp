/*
 * Explicitly instantiates Matrix<unsigned char>, placing its member code in this unit.
 */
#include "matrix.h"

template class Matrix<unsigned char>;
