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

// Sanitizer builds do the same work several times slower, so processor-time bounds scale with them.
inline constexpr double sanitizerSlowdown()
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    return 5.0;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
    return 5.0;
#else
    return 1.0;
#endif
#else
    return 1.0;
#endif
}

#endif // THREADCPUTIME_H
