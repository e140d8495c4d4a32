#ifndef BLASPROBE_H
#define BLASPROBE_H

// What the thread tests ask of OpenBLAS and of a decomposition that works in its buffer.

#include "matrixoperations.h"

#include <QtGlobal>

#include <dlfcn.h>

// OpenBLAS's thread count, looked up; -1 when the LAPACK library is not OpenBLAS.
inline int openBlasThreads()
{
    using GetThreads = int (*)();
    const auto getThreads
        = reinterpret_cast<GetThreads>(dlsym(RTLD_DEFAULT, "openblas_get_num_threads"));
    return getThreads ? getThreads() : -1;
}

// The largest singular value of the n × n matrix of ones is n, the others 0 (by hand: it is
// 1·1ᵀ, and ‖1‖² = n); whether a decomposition of n = 400, past the size OpenBLAS does on the
// stack, gives them.
inline bool onesDecomposeRight()
{
    const int n = 400;
    const MatrixOperations::Matrix a(n, QVector<double>(n, 1.0));
    MatrixOperations::Matrix u;
    MatrixOperations::Matrix vt;
    QVector<double> s;
    if (MatrixOperations::singularValueDecomposition(a, u, s, vt) != 0 || s.size() != n)
        return false;
    return qAbs(s.at(0) - n) < 1e-9 && qAbs(s.at(1)) < 1e-9;
}

#endif // BLASPROBE_H
