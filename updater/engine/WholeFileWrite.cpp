#include "updater/engine/WholeFileWrite.h"

#include "shared/WriteAll.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <atomic>

namespace {

// A new, empty file beside `path` that nobody else has opened; -1 when none can be made.
int CreateTemporary(const QByteArray& path, QByteArray& temporary) {
    static std::atomic<unsigned> counter{0};
    for (int tries = 0; tries < 100; ++tries) {
        temporary = path + '.' + QByteArray::number(::getpid()) + '.' +
                    QByteArray::number(counter.fetch_add(1)) + ".tmp";
        // 0644 less the umask, as any new file of the program.
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

}  // namespace

bool WriteWholeFile(const QString& path, const QByteArray& bytes) {
    // QSaveFile is not used: on this Qt it commits when its buffered bytes fail to reach the
    // disk at close, which would replace the file by an empty one.
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0) {
        return false;
    }
    bool written = WriteAll(fd, bytes);
    // Some file systems report a full disk only when the data is flushed.
    written = ::fsync(fd) == 0 && written;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}
