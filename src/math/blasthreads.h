#ifndef BLASTHREADS_H
#define BLASTHREADS_H

#include <QByteArray>
#include <QtGlobal>

#include <new>

// OpenBLAS starts its server threads as it loads, and each thread reserves a buffer of 128 MB of
// address space: gigabytes on a machine of many cores, before main and whatever the limit. Every
// executable that links this library holds its main thread to one core while the libraries load,
// so that OpenBLAS starts with one thread, and gives that thread's whole mask back before main;
// the LAPACK calls then give BLAS the threads asked for, as many as fit. A shared library that
// links it gets no such start: the hook lives in the executable's pre-initialisers.
namespace BlasThreads {

// The count a setting of OPENBLAS_NUM_THREADS asks for on that many cores: a positive whole
// number, at most the cores; anything else (unset, 0, -1, text) asks for one a core.
int askedThreads(const QByteArray &setting, int cores);

// What one further server thread costs in address space: its buffer and its stack.
quint64 addressSpacePerThread();

// The threads of the wanted count that fit: a further thread only while all further threads
// together take at most half of the address space left (the rest is for the data and the
// window); at least one.
int threadsThatFit(int wanted, quint64 addressSpaceLeft, quint64 perThread);

// Called by Caller before every LAPACK call. The first gives BLAS the threads OPENBLAS_NUM_THREADS asks
// for, no more than the global thread pool's count then (the Progress tab's), of which further
// ones start only as far as they fit; later calls do nothing, since LAPACK's results can differ
// with its thread count and the results of one run must not depend on when the count changed.
// Further threads start only in OpenBLAS's pthread build, which the programs link; the openmp
// build keeps at most the threads it started with, the serial one has none.
void prepare();

// Thrown instead of a BLAS or LAPACK call that would need a buffer the address space has no room
// for: OpenBLAS, refused one, retries its mmap for ever.
class NoRoomForBuffer : public std::bad_alloc
{
public:
    const char *what() const noexcept override;
};

// Held by a thread around its BLAS and LAPACK calls, constructed before the first. OpenBLAS gives
// each thread inside it at once a buffer of 128 MiB, keeps a buffer once mapped and hands it to
// the next thread that needs one. Under an address-space limit a thread that would need one more
// has it mapped here where there is room for it (for a further one, room for as much again left
// to the data); with no room it waits for a buffer to be given back, or throws NoRoomForBuffer
// when no thread holds one. Without a limit it only counts. In OpenBLAS's serial build, which
// gives wrong results to threads inside it at once, one thread is inside at a time.
// Nested holders in one thread count once.
class Caller
{
public:
    Caller();
    ~Caller();
    Caller(const Caller &) = delete;
    Caller &operator=(const Caller &) = delete;
};

} // namespace BlasThreads

#endif // BLASTHREADS_H
