/*
 * Explicitly instantiates the worker's _doWork template for float samples, for other translation
 * units to link against.
 */
#include "comparesamplesengine.h"

template void CompareSamplesWorkerClass::_doWork<float>();
