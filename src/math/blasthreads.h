#ifndef BLASTHREADS_H
#define BLASTHREADS_H

#include <QByteArray>
#include <QtGlobal>

// OpenBLAS starts its server threads as it loads, and each thread reserves a buffer of 128 MB of
// address space: gigabytes on a machine of many cores, before main and whatever the limit. Every
// program that links this library holds the process to one core while the libraries load, so
// that OpenBLAS starts with one thread, and gives the whole mask back before main; the LAPACK
// calls then give BLAS the threads asked for, as many as fit.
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

// Called before every LAPACK call. The first gives BLAS the threads OPENBLAS_NUM_THREADS asks
// for, no more than the global thread pool's count then (the Progress tab's), of which further
// ones start only as far as they fit; later calls do nothing, since LAPACK's results can differ
// with its thread count and the results of one run must not depend on when the count changed.
void prepare();

} // namespace BlasThreads

#endif // BLASTHREADS_H
