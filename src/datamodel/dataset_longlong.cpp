/*
 * Instantiates the long long dataset; its extern declaration must name the same type.
 */
#include "dataset.h"

template class Dataset<long long>;
