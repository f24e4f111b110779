#pragma once

// Ends the process at once with exitCode after flushing standard output and standard error.
// Neither static destructors nor a running worker thread are waited for: the worker may stand
// in the middle of a transfer, and ending it the same way the platform ends a process keeps
// a running QThread from aborting the exit. Any thread.
[[noreturn]] void EndProcessNow(int exitCode);
