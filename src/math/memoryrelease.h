#ifndef MEMORYRELEASE_H
#define MEMORYRELEASE_H

// What a command used beyond its results, given back once it ends: under an address-space limit
// the next command, or the same one again, needs that room while the first result is kept.
namespace MemoryRelease {

// Frees the packing buffers the matrix products keep between calls, but none a product holds
// now; the next product makes its own again.
void releaseProductBuffers();

// How many packing buffers are kept now, for tests.
int keptProductBuffers();

// Everything above, and the allocator's free memory back to the system. Called as a command's
// worker goes, when the command's own storage is freed.
void giveBack();

} // namespace MemoryRelease

#endif // MEMORYRELEASE_H
