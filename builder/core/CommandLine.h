#pragma once
// The tool without a window, for release pipelines:
//
//   QuorvixUpdaterChecker scan DIR -o FILE
//   QuorvixUpdaterChecker compare DIR --baseline BASE -o FILE
//
// Writes the same documents as the dialog, byte for byte (".json" appended to FILE as the
// dialog does; "-o -" writes to standard output). Errors go to standard error. Exit codes:
// 0 written, 1 failed (nothing written), 2 wrong usage. Needs no display: QtCore only.

#include <QStringList>

// True when the program's arguments ask for the command line rather than the dialog: a first
// argument that is a command word, or one of the command line's own options. Qt's options for
// the dialog (-platform, -style, ...) keep the dialog.
bool IsCommandLineInvocation(int argc, const char* const* argv);

// Runs one command; arguments[0] is the program. Main thread, needs a QCoreApplication.
int RunCommandLine(const QStringList& arguments);
