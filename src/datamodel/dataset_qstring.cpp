/*
 * Provides the QString dataset's compiled code, which other files only reference.
 */
#include "dataset.h"

template class Dataset<QString>;
