#ifndef UNIFORMRANDOMGENERATOR_H
#define UNIFORMRANDOMGENERATOR_H

#include <cstdint>

// Minimal-standard Lehmer generator (multiplier 48271, modulus 2^31 - 1), seeded from the clock,
// with the two-draw uniform value shared by the vector and matrix random fills.
class UniformRandomGenerator
{
public:
    // Seeds with the system clock's microseconds since the epoch.
    UniformRandomGenerator();
    explicit UniformRandomGenerator(std::uint32_t seed);

    static std::uint32_t seedFromClock();

    // The next engine value, in 1 .. 2147483646.
    std::uint32_t next()
    {
        d_state = static_cast<std::uint32_t>((static_cast<std::uint64_t>(d_state) * 48271u)
                                             % 2147483647u);
        return d_state;
    }

    // u = ((x2 - 1) * 2147483646 + (x1 - 1)) / 2147483646^2 for two successive draws x1, x2.
    // The numerator is exact in 64-bit integers and rounds once to double; for the largest draws
    // the quotient rounds to 1, so u lies in [0, 1] with 1 itself possible.
    double nextUnit()
    {
        const std::uint64_t x1 = next();
        const std::uint64_t x2 = next();
        const std::uint64_t numerator = (x2 - 1u) * 2147483646u + (x1 - 1u);
        return static_cast<double>(numerator) / 4.6116860098374533e18;
    }

    // u * (b - a) + a, in [a, b].
    double nextInRange(double a, double b)
    {
        return nextUnit() * (b - a) + a;
    }

private:
    std::uint32_t d_state;
};

#endif // UNIFORMRANDOMGENERATOR_H
