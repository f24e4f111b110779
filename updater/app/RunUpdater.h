#pragma once

#include <QStringList>

#include "updater/app/FrontEnd.h"

// The updater's start-up on the main thread: reads the command line into UpdaterState, takes
// the application directory's run lock (RunLock, held until the process ends), runs the
// temporary copy's replacement or removes a leftover copy, makes sure the cache directory
// "QuorvixUpdaterCache" exists beside the executable, then returns frontEnd.Run(). Failures
// are shown through frontEnd.ShowError and give exit code 0. arguments[0] is the program.
// A start that finds another run at work in its directory shows TEXT_ERROR_ALREADY_RUNNING and
// returns 0; the copy and the new updater of a hand-over wait for the run before them instead;
// a check-only start neither waits nor holds the lock while it checks.
int RunUpdater(const QStringList& arguments, FrontEnd& frontEnd);
