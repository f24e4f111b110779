#pragma once
// The tool without a window, for release pipelines:
//
//   QuorvixUpdaterChecker scan DIR [--sha256] -o FILE
//   QuorvixUpdaterChecker compare DIR --baseline BASE [--sha256] -o FILE
//   QuorvixUpdaterChecker --version | --help
//
// Writes the same documents as the dialog, byte for byte (".json" appended to FILE as the
// dialog does; "-o -" writes to standard output); --sha256 adds each entry's "sha256". Errors
// go to standard error. Exit codes: 0 written, 1 failed (nothing written), 2 wrong usage
// (usage text on standard error). Needs no display: QtCore only.

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <optional>

// True when the program's arguments ask for the command line rather than the dialog: any
// argument at all. Only a bare start opens the window, so a mistyped option in a pipeline
// gets the usage text instead of a dialog that waits for a user (or aborts without display).
bool IsCommandLineInvocation(int argc, const char* const* argv);

// The arguments exactly as the system passed them: paths are bytes and need not be UTF-8.
QList<QByteArray> RawArguments(int argc, const char* const* argv);

// The arguments as text, for commands that take addresses and versions (publish, verify);
// nullopt when one of them is not valid UTF-8.
std::optional<QStringList> TextArguments(const QList<QByteArray>& arguments);

// Runs one command; arguments[0] is the program. Main thread, needs a QCoreApplication.
int RunCommandLine(const QList<QByteArray>& arguments);
