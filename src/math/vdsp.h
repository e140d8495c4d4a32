#ifndef VDSP_H
#define VDSP_H

// A small portable stand-in for the ten double-precision vector routines of Apple's vDSP that the
// numerical library calls. Names and argument order follow the originals so that the calling code
// reads the same on every platform. Only what the library needs is provided; all vectors have
// stride 1 in the library (other strides work, on a slower path).
//
// NaN: the arithmetic routines (vsadd, vsmul, vsdiv, svdiv, vsmsma, normalize) follow IEEE
// arithmetic, so a NaN element gives NaN in its own result element, and a NaN anywhere makes the
// mean and standard deviation of vDSP_normalizeD NaN. The four extremum routines skip NaN elements;
// they give NaN only when no element is a number (or N is 0).

#include <cstddef>

typedef long vDSP_Stride;
typedef unsigned long vDSP_Length;

// C[i] = A[i] + *B
void vDSP_vsaddD(const double *A, vDSP_Stride IA, const double *B, double *C, vDSP_Stride IC,
                 vDSP_Length N);
// C[i] = A[i] * *B
void vDSP_vsmulD(const double *A, vDSP_Stride IA, const double *B, double *C, vDSP_Stride IC,
                 vDSP_Length N);
// C[i] = A[i] / *B
void vDSP_vsdivD(const double *A, vDSP_Stride IA, const double *B, double *C, vDSP_Stride IC,
                 vDSP_Length N);
// C[i] = *A / B[i]
void vDSP_svdivD(const double *A, const double *B, vDSP_Stride IB, double *C, vDSP_Stride IC,
                 vDSP_Length N);
// E[i] = A[i] * *B + C[i] * *D
void vDSP_vsmsmaD(const double *A, vDSP_Stride IA, const double *B, const double *C,
                  vDSP_Stride IC, const double *D, double *E, vDSP_Stride IE, vDSP_Length N);
// *Mean = sum(A) / N; *StandardDeviation = population standard deviation (divisor N);
// C[i] = (A[i] - mean) / sd unless C is null. The deviation is computed in two passes (mean
// first, then the deviations from it), so data far from zero keep their accuracy. A standard
// deviation of 0 gives the IEEE quotients (NaN for elements equal to the mean).
void vDSP_normalizeD(const double *A, vDSP_Stride IA, double *C, vDSP_Stride IC, double *Mean,
                     double *StandardDeviation, vDSP_Length N);
// *C = smallest element
void vDSP_minvD(const double *A, vDSP_Stride IA, double *C, vDSP_Length N);
// *C = largest element
void vDSP_maxvD(const double *A, vDSP_Stride IA, double *C, vDSP_Length N);
// *C = smallest magnitude |A[i]|
void vDSP_minmgvD(const double *A, vDSP_Stride IA, double *C, vDSP_Length N);
// *C = largest magnitude |A[i]|
void vDSP_maxmgvD(const double *A, vDSP_Stride IA, double *C, vDSP_Length N);

#endif // VDSP_H
