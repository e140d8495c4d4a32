#ifndef POOLTHREADS_H
#define POOLTHREADS_H

#include <QtGlobal>

class QThreadPool;

// The global pool's threads under an address-space or process limit. Each pool thread costs a
// stack (8 MiB by default) and, once it allocates, a malloc arena of 64 MiB of address space:
// fifteen of them want a gigabyte beyond the data, and a thread the kernel refuses leaves Qt's
// pool with a task it never runs. Without a limit nothing changes.
namespace PoolThreads {

// The stack a pool thread gets under an address-space limit: the numeric tests all pass with
// pool stacks of 256 KiB, so this leaves sixteen times what the kernels and LAPACK calls use.
constexpr quint64 stackBytesUnderLimit = quint64(4) << 20;

// The threads of wanted that fit into room bytes of address space at perThread bytes each, when
// the pool's threads may take a quarter of it; at least one.
int threadsThatFit(int wanted, quint64 room, quint64 perThread);

// Threads the program starts beside the pool's, for which a process limit must leave room: a
// command's worker and progress threads, and a probe or export child.
constexpr int threadsBesidePool = 3;

// What a pool thread costs in address space under a limit: its stack, and the BLAS server thread
// that comes with it (BLAS takes as many threads as the pool has, each with a buffer of its own
// that it keeps for the run), whether or not a step ever calls BLAS.
quint64 addressSpacePerThread();

// Done once, before the first task goes to the global pool. Under a soft address-space limit:
// smaller stacks, few malloc arenas, as many threads as fit and start, started at once and kept,
// so that no thread needs starting later, when the data may have taken the room. Under a
// process limit as many as start with room left for the threads beside the pool; those idle
// threads expire as usual, giving their room back.
void fitToLimits();

// The pool's count as the user sets it (the Progress tab): under a process limit a raise gets
// only the threads that start with room left beside the pool.
void setThreadCount(int count);
void setThreadCount(QThreadPool *pool, int count);

// The same for another pool, for tests: the limits and the room as given.
void fitToLimits(QThreadPool *pool, quint64 addressSpaceRoom, bool limited);

} // namespace PoolThreads

#endif // POOLTHREADS_H
