/*
 * Compiles the bool dataset's one shared instantiation, which dataset.h declares extern.
 */
#include "dataset.h"

template class Dataset<bool>;
