/*
 * Takes an exclusive flock on a directory descriptor that the object owns. A further TryLock or
 * Wait first drops any lock already held.
 */
#include "updater/app/RunLock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

RunLock::~RunLock() {
    Release();
}

RunLock::Result RunLock::TryLock(const QString& directory) {
    return Lock(directory, false);
}

RunLock::Result RunLock::Wait(const QString& directory) {
    return Lock(directory, true);
}

void RunLock::Release() {
    if (fd_ >= 0) {
        ::close(fd_);  // closing the only descriptor drops the lock
        fd_ = -1;
    }
}

RunLock::Result RunLock::Lock(const QString& directory, bool wait) {
    // Drops a lock held from an earlier call, so at most one descriptor is kept.
    Release();
    const int fd =
        ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return Result::Unavailable;
    }
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // errno is read before close, which may change it.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Result::Busy : Result::Unavailable;
    }
    fd_ = fd;
    return Result::Held;
}
