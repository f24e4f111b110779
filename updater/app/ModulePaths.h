#pragma once

#include <QString>
#include <QStringList>

// Where the updater runs from and what it was started with. Callable from any thread; nothing
// is cached, so each call reads the process's current values.

// The process's current directory, no separator at the end unless it is "/".
QString GetCurrentDir();
// The running executable's directory, ending with '/'. Empty when the path is unknown.
QString GetModuleDir();
// The running executable's file name, without directory.
QString GetModuleName();
// "TempUpdater.exe", the name of the temporary copy that replaces the updater's executable.
QString GetTempUpdaterName();
// The arguments after the program name, as the process received them.
QStringList ProgramArguments();
// Text form of ProgramArguments for messages: each argument followed by one blank, no quoting.
// Processes are started with the argument list itself (LaunchProcess), never with this text.
QString JoinArguments();
