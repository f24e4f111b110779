#pragma once

#include <QString>
#include <QStringList>

// Starting and ending other processes. Callable from any thread; failures are not reported.

// Starts file with the arguments as a list (never through a shell), in the current directory
// (GetCurrentDir), detached: the call does not wait for the started process.
void LaunchProcess(const QString& file, const QStringList& arguments);

// Sends SIGKILL to every process whose executable (/proc/<pid>/exe) is exactly executablePath,
// also when that file has since been deleted; never to the calling process. Processes of the
// same file name elsewhere are left alone.
void KillProcessesByName(const QString& executablePath);
