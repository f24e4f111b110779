#pragma once

#include <QStringList>

#include "updater/app/FrontEnd.h"

// The updater's start-up on the main thread: reads the command line into UpdaterState, runs
// the temporary copy's replacement or removes a leftover copy, makes sure the cache directory
// "QuorvixUpdaterCache" exists beside the executable, then returns frontEnd.Run(). Failures
// are shown through frontEnd.ShowError and give exit code 0. arguments[0] is the program.
int RunUpdater(const QStringList& arguments, FrontEnd& frontEnd);
