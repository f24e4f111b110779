#include "updater/app/ExclusiveCopy.h"

#include <QFile>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "updater/app/LastError.h"

namespace {

bool WriteAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool CopyContent(int from, int to) {
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(from, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (count == 0) return true;
        if (!WriteAll(to, buffer, count)) return false;
    }
}

mode_t ExecutableMode(mode_t mode) {
    mode &= 07777;
    mode |= S_IXUSR;
    if (mode & S_IRGRP) mode |= S_IXGRP;
    if (mode & S_IROTH) mode |= S_IXOTH;
    return mode;
}

// Gives the target name to the finished temporary file; fails when the target exists.
bool LinkNoReplace(const QByteArray& temporary, const QByteArray& target) {
    if (::link(temporary.constData(), target.constData()) == 0) {
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP) {
        return false;
    }
    // File systems without hard links.
    return ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(),
                       RENAME_NOREPLACE) == 0;
}

}  // namespace

bool CopyExecutableExclusive(const QString& source, const QString& target, QString* errorText) {
    auto fail = [errorText]() {
        if (errorText != nullptr) *errorText = GetLastErrorText();
        return false;
    };
    const QByteArray sourceName = QFile::encodeName(source);
    const QByteArray targetName = QFile::encodeName(target);
    const int from = ::open(sourceName.constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return fail();
    struct stat sourceStat {};
    if (::fstat(from, &sourceStat) != 0) {
        const bool result = fail();
        ::close(from);
        return result;
    }
    QByteArray temporary = targetName + ".XXXXXX";
    const int to = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (to < 0) {
        const bool result = fail();
        ::close(from);
        return result;
    }
    bool ok = CopyContent(from, to) && ::fchmod(to, ExecutableMode(sourceStat.st_mode)) == 0 &&
              ::fsync(to) == 0;
    const int savedErrno = errno;
    ::close(from);
    if (::close(to) != 0 && ok) {
        ok = false;
    } else if (!ok) {
        errno = savedErrno;
    }
    if (ok) {
        ok = LinkNoReplace(temporary, targetName);
    }
    if (!ok) {
        fail();
    }
    const int errnoAfter = errno;
    ::unlink(temporary.constData());
    errno = errnoAfter;
    return ok;
}
