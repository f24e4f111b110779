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

// Closes a descriptor when the copy is left, whichever way.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Removes the temporary file when the copy is left; after a successful link only its second
// name goes.
struct TemporaryName {
    QByteArray name;
    ~TemporaryName() {
        if (!name.isEmpty()) ::unlink(name.constData());
    }
};

// The system's text is taken right at the failing call, before cleanup can change errno.
bool Failed(QString* errorText) {
    if (errorText != nullptr) *errorText = GetLastErrorText();
    return false;
}

}  // namespace

bool CopyExecutableExclusive(const QString& source, const QString& target, QString* errorText,
                             int mode) {
    const QByteArray targetName = QFile::encodeName(target);
    Descriptor from{::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC)};
    struct stat sourceStat {};
    if (from.fd < 0 || ::fstat(from.fd, &sourceStat) != 0) {
        return Failed(errorText);
    }
    TemporaryName temporary{targetName + ".XXXXXX"};
    Descriptor to{::mkostemp(temporary.name.data(), O_CLOEXEC)};
    if (to.fd < 0) {
        temporary.name.clear();
        return Failed(errorText);
    }
    if (!CopyContent(from.fd, to.fd) ||
        ::fchmod(to.fd,
                 ExecutableMode(mode < 0 ? sourceStat.st_mode : static_cast<mode_t>(mode))) != 0 ||
        ::fsync(to.fd) != 0) {
        return Failed(errorText);
    }
    const int fd = to.fd;
    to.fd = -1;
    if (::close(fd) != 0 || !LinkNoReplace(temporary.name, targetName)) {
        return Failed(errorText);
    }
    return true;
}
