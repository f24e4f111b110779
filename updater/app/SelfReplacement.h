#pragma once

#include <optional>

#include "updater/app/FrontEnd.h"
#include "updater/app/UserMessage.h"

// The self-replacement between the old updater, its temporary copy "TempUpdater.exe" and the
// new updater. Both run on the main thread before any other thread of the program exists.

// In the copy: replaces GetModuleDir() + replaceTarget with the copy's own executable and
// starts it with the copy's own arguments (a list, never a shell). Failures are shown through
// frontEnd; a replaceTarget that is not a plain file name in the updater's directory is shown
// as an unusable command line and nothing is touched. Returns the exit code (always 0).
int RunCopyReplacement(FrontEnd& frontEnd);

// In every other start: waits for / removes a leftover temporary copy beside the executable.
// nullopt: go on; a value: show it and exit 0.
std::optional<UserMessage> CleanUpTemporaryCopy();
