/*
 * Holds the single explicit instantiation behind dataset.h's extern declaration for double.
 */
#include "dataset.h"

template class Dataset<double>;
