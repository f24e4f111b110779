#include "builder/core/SiteFiles.h"

#include <QFile>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
QString ErrnoText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}
}  // namespace

bool LinkOrCopyFile(const QString& from, const QString& to, bool* linked, QString* error) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // AT_SYMLINK_FOLLOW: a link in the release publishes the file it points at, as the scan
    // hashed it, never the link itself.
    if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) ==
        0) {
        if (linked) {
            *linked = true;
        }
        return true;
    }
    const int linkError = errno;
    if (linkError == EEXIST || linkError == ENOENT) {
        if (error) {
            *error = ErrnoText(linkError);
        }
        return false;
    }
    // Another file system, or one without hard links (EXDEV, EPERM, EMLINK, ...): copy.
    QFile file(from);
    if (!file.copy(to)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    if (linked) {
        *linked = false;
    }
    return true;
}

bool MakeFolderShared(const QString& path, QString* error) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::chmod(QFile::encodeName(path).constData(), 0777 & ~mask) == 0) {
        return true;
    }
    if (error) {
        *error = ErrnoText(errno);
    }
    return false;
}

bool RenameWithoutReplacing(const QString& from, const QString& to, QString* error) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0) {
        return true;
    }
    int code = errno;
    // File systems without RENAME_NOREPLACE: the check and the rename are two steps there.
    if (code == EINVAL) {
        if (::access(target.constData(), F_OK) == 0) {
            code = EEXIST;
        } else if (::rename(source.constData(), target.constData()) == 0) {
            return true;
        } else {
            code = errno;
        }
    }
    if (error) {
        *error = ErrnoText(code);
    }
    return false;
}
