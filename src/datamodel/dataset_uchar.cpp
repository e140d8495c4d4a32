/*
 * Instantiates the dataset for unsigned char, a type distinct from plain char.
 */
#include "dataset.h"

template class Dataset<unsigned char>;
