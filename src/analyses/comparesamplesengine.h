#ifndef COMPARESAMPLESENGINE_H
#define COMPARESAMPLESENGINE_H

// The element-type template of the compare-samples worker, included only by its instance files.

#include "comparesamplesworkerclass.h"

template <typename T> void CompareSamplesWorkerClass::_doWork()
{
    runEngine();
}

#endif // COMPARESAMPLESENGINE_H
