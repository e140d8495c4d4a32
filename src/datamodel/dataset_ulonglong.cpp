/*
 * Defines the unsigned long long instantiation that dataset.h promises to its includers.
 */
#include "dataset.h"

template class Dataset<unsigned long long>;
