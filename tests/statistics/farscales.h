#ifndef FARSCALES_H
#define FARSCALES_H

#include <cmath>

// Scales far from 1 for the tests of statistics that do not depend on the scale of the data:
// powers of two, which scale exactly, and powers of ten, whose products are rounded once.
struct FarScale
{
    const char *name;
    double scale;
};

inline const FarScale (&farScales())[12]
{
    static const FarScale scales[12] = { { "2^512", std::ldexp(1.0, 512) },
        { "2^-512", std::ldexp(1.0, -512) }, { "2^665", std::ldexp(1.0, 665) },
        { "2^-665", std::ldexp(1.0, -665) }, { "2^997", std::ldexp(1.0, 997) },
        { "2^-997", std::ldexp(1.0, -997) }, { "1e154", 1e154 }, { "1e-154", 1e-154 },
        { "1e200", 1e200 }, { "1e-200", 1e-200 }, { "1e300", 1e300 }, { "1e-300", 1e-300 } };
    return scales;
}

#endif // FARSCALES_H
