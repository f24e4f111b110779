/*
 * Finds the running executable's path and the process's arguments, from the application object
 * when one exists and otherwise from the kernel's /proc entries. GetModuleDir and GetModuleName
 * split the same path at its last '/', and JoinArguments builds on ProgramArguments.
 */
#include "updater/app/ModulePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <limits.h>
#include <unistd.h>

namespace {

QString ExecutablePath() {
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationFilePath();
    }
    // readlink adds no terminating NUL, so the returned length alone bounds the text.
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0) {
        return QString();
    }
    return QFile::decodeName(QByteArray(buffer, static_cast<qsizetype>(length)));
}

// Without an application object the arguments come from the kernel's copy of the vector.
QStringList ArgumentsFromProc() {
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray all = file.readAll();
    if (all.endsWith('\0')) {
        all.chop(1);
    }
    QStringList arguments;
    for (const QByteArray& argument : all.split('\0')) {
        arguments.append(QFile::decodeName(argument));
    }
    return arguments;
}

}  // namespace

QString GetCurrentDir() {
    return QDir::currentPath();
}

QString GetModuleDir() {
    const QString path = ExecutablePath();
    // With no '/' lastIndexOf gives -1, so left(0) yields the empty result for an unknown path.
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString GetModuleName() {
    const QString path = ExecutablePath();
    // Without a '/' the whole path is returned: mid(0).
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString GetTempUpdaterName() {
    return QStringLiteral("TempUpdater.exe");
}

QStringList ProgramArguments() {
    QStringList arguments = QCoreApplication::instance() != nullptr ? QCoreApplication::arguments()
                                                                    : ArgumentsFromProc();
    if (!arguments.isEmpty()) {
        // Drops the program name; an empty list stays empty.
        arguments.removeFirst();
    }
    return arguments;
}

QString JoinArguments() {
    QString joined;
    for (const QString& argument : ProgramArguments()) {
        joined += argument;
        joined += QLatin1Char(' ');
    }
    return joined;
}
