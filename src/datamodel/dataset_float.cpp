/*
 * Emits the float dataset's code here, since dataset.h suppresses implicit instantiation
 * elsewhere.
 */
#include "dataset.h"

template class Dataset<float>;
