/*
 * Explicitly instantiates the worker's _doWork template for unsigned long long samples.
 */
#include "comparesamplesengine.h"

template void CompareSamplesWorkerClass::_doWork<unsigned long long>();
