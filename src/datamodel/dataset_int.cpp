/*
 * Supplies the int dataset's members to every file that includes dataset.h.
 */
#include "dataset.h"

template class Dataset<int>;
