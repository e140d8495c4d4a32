#include "memoryrelease.h"

// Any C library header names the library, so that the test below can see it.
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace MemoryRelease {

void giveBack()
{
    releaseProductBuffers();
#ifdef __GLIBC__
    // Free pages at the top of the heap go back, and the rest of the free pages of every arena
    // are given back for other processes' use.
    malloc_trim(0);
#endif
}

} // namespace MemoryRelease
