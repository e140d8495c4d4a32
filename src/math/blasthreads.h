#ifndef BLASTHREADS_H
#define BLASTHREADS_H

#include <QtGlobal>

// OpenBLAS starts its server threads when it loads, and each thread reserves a buffer of 128 MB
// of address space: over a gigabyte on an eight-core machine before any data. The program starts
// it with one thread (main starts itself again so) and names in threadsVariable the count
// OpenBLAS chose; the first LAPACK call gives BLAS those threads, as many as fit.
namespace BlasThreads {

// The environment variable that carries the thread count to give BLAS when first used.
extern const char threadsVariable[];

// What one further server thread costs in address space: its buffer and its stack.
quint64 addressSpacePerThread();

// The threads of the wanted count that fit: a further thread only while all further threads
// together take at most half of the address space left (the rest is for the data and the
// window); at least one.
int threadsThatFit(int wanted, quint64 addressSpaceLeft, quint64 perThread);

// Called before every LAPACK call: the first gives BLAS its threads, later ones do nothing.
void prepare();

} // namespace BlasThreads

#endif // BLASTHREADS_H
