/*
 * Ends the process without running atexit handlers or static destructors.
 */
#include "updater/app/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>

void EndProcessNow(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
