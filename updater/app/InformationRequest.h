#pragma once

#include <QString>
#include <QStringList>

// "--help", "-h" and "--version": answered on standard output before anything else happens (no
// display, no cache directory, no clean-up). Pure functions, any thread.

enum class InformationRequest { None, Help, Version };

// The first of "--help", "-h" or "--version" among the arguments, read as the command line
// reads switches: the value after "-u" or "-replace" is never a switch. arguments[0] is the
// program.
InformationRequest FindInformationRequest(const QStringList& arguments);

// The usage: options, exit codes and an example; ends with a line break.
QString UsageText();

// One line with the program's name and version, e.g. "QuorvixUpdater 1.0.0\n".
QString VersionText();
