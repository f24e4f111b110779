#pragma once

#include <QString>
#include <QStringList>

// Starting and ending other processes. Callable from any thread.

struct LaunchResult {
    bool started = false;
    QString program;    // the absolute path that was started (or tried)
    QString errorText;  // why it could not be started ("execv: No such file or directory")
};

// Starts file with the arguments as a list (never through a shell), in the current directory
// (GetCurrentDir), detached: the call does not wait for the started process. A relative file is
// taken relative to GetCurrentDir, never looked up in PATH. The result says whether the program
// could be executed; callers that have nobody to tell may ignore it.
LaunchResult LaunchProcess(const QString& file, const QStringList& arguments);

// Sends SIGKILL to every process whose executable (/proc/<pid>/exe) is exactly executablePath,
// also when that file has since been deleted; never to the calling process. Processes of the
// same file name elsewhere are left alone.
void KillProcessesByName(const QString& executablePath);
