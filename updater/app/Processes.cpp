#include "updater/app/Processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include "updater/app/ModulePaths.h"

namespace {

QByteArray ProcessExecutable(const QByteArray& pid) {
    char buffer[PATH_MAX];
    const QByteArray link = "/proc/" + pid + "/exe";
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
    return length > 0 ? QByteArray(buffer, static_cast<qsizetype>(length)) : QByteArray();
}

}  // namespace

LaunchResult LaunchProcess(const QString& file, const QStringList& arguments) {
    const QString directory = GetCurrentDir();
    LaunchResult result;
    // A relative name means a file of the application, never a program found through PATH.
    result.program = QDir(directory).absoluteFilePath(file);
    QProcess process;
    process.setProgram(result.program);
    process.setArguments(arguments);
    process.setWorkingDirectory(directory);
    // The object form, unlike the static one, keeps the reason of a failed exec.
    result.started = process.startDetached();
    if (!result.started) {
        result.errorText = process.errorString();
    }
    return result;
}

void KillProcessesByName(const QString& executablePath) {
    if (executablePath.isEmpty()) {
        return;
    }
    // The kernel reports the resolved path; a path given through a symbolic link must match it.
    QString resolved = QFileInfo(executablePath).canonicalFilePath();
    if (resolved.isEmpty()) {
        resolved = executablePath;
    }
    const QByteArray wanted = QFile::encodeName(resolved);
    const QByteArray wantedDeleted = wanted + " (deleted)";
    const QByteArray self = QByteArray::number(static_cast<qint64>(::getpid()));

    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid <= 0) {
            continue;
        }
        const QByteArray pidText = entry.toLatin1();
        if (pidText == self) {
            continue;
        }
        const QByteArray executable = ProcessExecutable(pidText);
        if (executable == wanted || executable == wantedDeleted) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }
}
