#ifndef FUSEDMULTIPLYADD_H
#define FUSEDMULTIPLYADD_H

// a·b + c with one rounding, lane by lane, for the vector types of the product kernels. The
// library is built without contraction, so a kernel fuses only where it says so. With
// Instruction set (in a kernel built for a target with FMA) GCC emits the vector instruction;
// otherwise each lane goes through std::fma, which rounds identically, so the result does not
// depend on the processor.

#include <cmath>

#if defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#endif

namespace FusedMultiplyAdd {

#if defined(__GNUC__) && !defined(__clang__)
// The instruction's builtins count as calls that return a vector; they are only ever expanded
// inside kernels built for the target, so no calling convention is involved.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// The result through a reference: a vector returned by value from a function built for the
// baseline would change the calling convention between the kernels' targets.
template <bool Instruction, typename V>
[[gnu::always_inline]] inline void fma(V &out, const V &a, const V &b, const V &c)
{
#if defined(__GNUC__) && !defined(__clang__)
    if constexpr (Instruction) {
        if constexpr (sizeof(V) == 64)
            out = __builtin_ia32_vfmaddpd512_mask(a, b, c, static_cast<unsigned char>(-1), 4);
        else if constexpr (sizeof(V) == 32)
            out = __builtin_ia32_vfmaddpd256(a, b, c);
        else
            out = __builtin_ia32_vfmaddpd(a, b, c);
        return;
    }
#endif
    V r;
    for (int x = 0; x < int(sizeof(V) / sizeof(double)); ++x)
        r[x] = std::fma(a[x], b[x], c[x]);
    out = r;
}

template <typename V> [[gnu::always_inline]] inline void splat(V &out, double s)
{
    for (int x = 0; x < int(sizeof(V) / sizeof(double)); ++x)
        out[x] = s;
}

// *s in every lane. With Instruction, a 256-bit vector is one broadcast load: from splat of
// neighbouring elements GCC makes one vector load and a shuffle for each lane, and the shuffles
// take the pipes the multiply-adds need.
template <bool Instruction, typename V>
[[gnu::always_inline]] inline void splatFrom(V &out, const double *s)
{
#if defined(__GNUC__) && !defined(__clang__)
    if constexpr (Instruction && sizeof(V) == 32) {
        out = __builtin_ia32_vbroadcastsd256(s);
        return;
    }
#endif
    splat(out, *s);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace FusedMultiplyAdd

#endif // FUSEDMULTIPLYADD_H
