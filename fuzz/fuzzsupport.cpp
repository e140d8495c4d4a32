#include "fuzzoutcome.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

FuzzOutcome lastFuzzOutcome = FuzzOutcome::Refused;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The workers hand what they read to the application's thread. Never destroyed: at exit it
    // would outlive Qt's own statics.
    static int applicationArgc = *argc;
    if (!QCoreApplication::instance())
        new QCoreApplication(applicationArgc, *argv);
    return 0;
}

void fuzzInvariantBroken(const char *what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}
