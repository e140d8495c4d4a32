#ifndef KERNELWIDTHS_H
#define KERNELWIDTHS_H

#include "matrixoperations.h"

// While it lives, the product, tridiagonalisation and score kernels run at width `index` of
// this processor (MatrixOperations::Detail::kernelName(index)); the width before comes back.
class KernelWidthInUse
{
public:
    explicit KernelWidthInUse(int index) : d_saved(MatrixOperations::Detail::useKernel(index)) { }
    ~KernelWidthInUse()
    {
        MatrixOperations::Detail::useKernel(d_saved);
    }
    KernelWidthInUse(const KernelWidthInUse &) = delete;
    KernelWidthInUse &operator=(const KernelWidthInUse &) = delete;

private:
    int d_saved;
};

#endif // KERNELWIDTHS_H
