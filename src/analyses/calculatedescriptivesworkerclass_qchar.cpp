/*
 * Instantiates the descriptives engine template for matrices that hold QChar elements.
 */
#include "calculatedescriptivesengine.h"

template void CalculateDescriptivesWorkerClass::_doWork<QChar>();
