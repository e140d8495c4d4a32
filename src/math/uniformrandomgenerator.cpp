/*
 * Turns a given seed or the clock's microseconds into a start state for the multiplicative step in
 * next().
 */
#include "uniformrandomgenerator.h"

#include <chrono>

UniformRandomGenerator::UniformRandomGenerator() : UniformRandomGenerator(seedFromClock()) { }

UniformRandomGenerator::UniformRandomGenerator(std::uint32_t seed)
    : d_state(seed % 2147483647u)
{
    // Zero would stay zero under multiplication; seeds 0 and 2147483647 both reduce to it and
    // start from 1.
    if (d_state == 0)
        d_state = 1;
}

std::uint32_t UniformRandomGenerator::seedFromClock()
{
    // libstdc++'s system_clock ticks in nanoseconds; the seed is defined in microseconds.
    const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(micro));
}
