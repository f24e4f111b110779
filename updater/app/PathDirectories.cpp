/*
 * Creates each missing ancestor directory of a file path, from the outermost down. It first
 * normalises separators, then builds the list of directory prefixes and creates those that are
 * absent.
 */
#include "updater/app/PathDirectories.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <cerrno>

namespace {

bool Exists(const QString& path) {
    return QFileInfo::exists(path);
}

bool MakeDirectory(const QString& path) {
    // Mode 0777 is still reduced by the process umask.
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0) {
        return true;
    }
    // Another thread or process may have made it in the meantime.
    return errno == EEXIST && QFileInfo(path).isDir();
}

}  // namespace

bool CreatePathDirectories(const QString& filePath) {
    QString path = filePath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.contains(QLatin1String("//"))) {
        path.replace(QLatin1String("//"), QLatin1String("/"));
    }
    const qsizetype last = path.lastIndexOf(QLatin1Char('/'));
    // A file right below the root has the root as its directory, which exists.
    const QString directory =
        last < 0 ? QString() : (last == 0 ? QStringLiteral("/") : path.left(last));

    QStringList prefixes;
    // For "/a/b" the prefixes are "/", "/a/", then "/a/b"; a relative "x/y" directory yields just
    // "x".
    for (qsizetype i = directory.indexOf(QLatin1Char('/')); i >= 0;
         i = directory.indexOf(QLatin1Char('/'), i + 1)) {
        prefixes.append(directory.left(i + 1));
    }
    prefixes.append(directory);

    for (const QString& prefix : prefixes) {
        if (!prefix.isEmpty() && Exists(prefix)) {
            continue;
        }
        // An empty prefix means the path had no separator, which is a failure.
        if (prefix.isEmpty() || !MakeDirectory(prefix)) {
            return false;
        }
    }
    return true;
}
