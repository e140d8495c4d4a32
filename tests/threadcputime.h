#ifndef THREADCPUTIME_H
#define THREADCPUTIME_H

#include <time.h>

// The processor time of the calling thread, in seconds: unlike the wall clock, a loaded machine
// hardly changes it, while the work the thread does (in user or kernel mode) shows in full.
inline double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

#endif // THREADCPUTIME_H
