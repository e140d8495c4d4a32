// Compiled with -mavx2 -mfma (see CMakeLists.txt); called only where the processor has both.
#include "vectormathkernels.h"

#ifdef CORVALA_SLEEF_X86

extern "C" {
__m256d Sleef_tanhd4_u10avx2(__m256d);
__m256d Sleef_expd4_u10avx2(__m256d);
__m256d Sleef_powd4_u10avx2(__m256d, __m256d);
}

CORVALA_VECTOR_KERNELS(Avx2, __m256d, 4, _mm256_loadu_pd, _mm256_storeu_pd, _mm256_set1_pd,
    Sleef_tanhd4_u10avx2, Sleef_expd4_u10avx2, Sleef_powd4_u10avx2)

#endif
