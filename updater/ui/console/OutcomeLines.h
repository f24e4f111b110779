#pragma once
// The lines the terminal adds to a run's outcome, for scripts as much as for people: the verdict
// of the check-only mode (standard output) and a program that could not be started (standard
// error). Fixed English wording, like a tool's machine-readable output. Pure; any thread.
//
//   "update available: 2.1 (installed 2.0)"   versions differ
//   "update available: 2.1 (installed: none)" nothing recorded in conf.ini yet
//   "up to date: 2.1"                         versions equal
//   "cannot start \"/opt/app/start.sh\": execv: No such file or directory"

#include <QString>

#include "updater/engine/UpdateJob.h"

// One line, without its line end. Control characters from the documents (a line break in a
// version) read as '?', so the verdict always stays one line.
QString CheckVerdictLine(const CheckedVersions& versions);
QString LaunchFailureLine(const LaunchFailure& failure);
