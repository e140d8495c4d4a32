#ifndef FUZZOUTCOME_H
#define FUZZOUTCOME_H

#include <cstddef>
#include <cstdint>

// Set by a target for the input it ran last: whether the program took it (a dataset or project
// announced) or refused it. The corpus replay compares it with the file's name.
enum class FuzzOutcome { Refused, Accepted };
extern FuzzOutcome lastFuzzOutcome;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// A fault the sanitizers cannot see: the program took an input into an inconsistent state.
[[noreturn]] void fuzzInvariantBroken(const char *what);

#endif // FUZZOUTCOME_H
