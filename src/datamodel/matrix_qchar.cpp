/*
 * Explicitly instantiates Matrix<QChar>, placing its member code in this unit.
 */
#include "matrix.h"

template class Matrix<QChar>;
