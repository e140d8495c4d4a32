// Compiled with -mavx512f (see CMakeLists.txt); called only where the processor has it.
#include "vectormathkernels.h"

#ifdef CORVALA_SLEEF_X86

extern "C" {
__m512d Sleef_tanhd8_u10avx512f(__m512d);
__m512d Sleef_expd8_u10avx512f(__m512d);
__m512d Sleef_powd8_u10avx512f(__m512d, __m512d);
}

CORVALA_VECTOR_KERNELS(Avx512, __m512d, 8, _mm512_loadu_pd, _mm512_storeu_pd, _mm512_set1_pd,
    Sleef_tanhd8_u10avx512f, Sleef_expd8_u10avx512f, Sleef_powd8_u10avx512f)

#endif
