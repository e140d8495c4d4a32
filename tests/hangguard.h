#ifndef HANGGUARD_H
#define HANGGUARD_H

#include "threadcputime.h"

// Every wait in the tests (each QTRY_*, each deadline) only guards against a hang; none measures
// speed. Each allows what a loaded two-core machine needs, eight test programs running at once,
// with the sanitizer trees' slowdown on top. Qt's default of 5 s is far too short for that.
namespace HangGuard {

// Work in the test's own process: a minute.
inline constexpr int ms = int(60000 * sanitizerSlowdown());

// A step where a child process runs (the plot check's probe, an export's own process): the
// probe alone may take its wall-clock deadline of half a minute, and a step may start it twice.
inline constexpr int childMs = int(180000 * sanitizerSlowdown());

} // namespace HangGuard

#endif // HANGGUARD_H
