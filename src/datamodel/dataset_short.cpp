/*
 * Generates the short dataset once; users of the extern declaration link against it.
 */
#include "dataset.h"

template class Dataset<short>;
