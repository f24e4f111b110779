// The document write on POSIX calls: names are bytes here, so a name that is not UTF-8 is
// written as given (Qt's file classes cannot carry such a name).

#include "builder/core/DocumentTarget.h"
#include "shared/WriteAll.h"

#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kMostLinksFollowed = 40;  // as the kernel's own limit for one path

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    void Reset(int fd) {
        Close();
        m_fd = fd;
    }
    // close() reports late write errors (NFS): they count as a failed write.
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

struct Split {
    QByteArray directory;
    QByteArray name;
};

Split SplitPath(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return {QByteArrayLiteral("."), path};
    }
    return {slash == 0 ? QByteArrayLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

// The file a chain of links leads to (the path itself when it is no link). A dangling link
// gives the name it points at, so the document is created there, as an editor would.
QByteArray FollowLinks(QByteArray path) {
    for (int i = 0; i < kMostLinksFollowed; ++i) {
        struct stat info;
        if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        QByteArray target(static_cast<qsizetype>(info.st_size > 0 ? info.st_size : 4096) + 1,
                          Qt::Uninitialized);
        const ssize_t length = ::readlink(path.constData(), target.data(), target.size());
        if (length < 0 || length >= target.size()) {
            return path;
        }
        target.truncate(length);
        path = target.startsWith('/') ? target : SplitPath(path).directory + '/' + target;
    }
    return path;
}

QByteArray TemporaryName(const QByteArray& name) {
    return '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

bool Fail(QString* error, const QString& text) {
    if (error) {
        *error = text;
    }
    return false;
}

bool FailWithErrno(QString* error) {
    return Fail(error, qt_error_string(errno));
}

// In place: no O_TRUNC on open, so a file that cannot be opened keeps its content.
bool OverwriteInPlace(int directory, const QByteArray& name, const QByteArray& bytes,
                      QString* error) {
    FileDescriptor file(
        ::openat(directory, name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (file.get() < 0) {
        return FailWithErrno(error);
    }
    if (!WriteAll(file.get(), bytes) || ::ftruncate(file.get(), bytes.size()) != 0 ||
        ::fsync(file.get()) != 0 || !file.Close()) {
        return FailWithErrno(error);
    }
    return true;
}

}  // namespace

bool NamesDirectory(const QByteArray& path) {
    struct stat info;
    return path.endsWith('/') || (::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode));
}

bool WriteDocumentFile(const QByteArray& path, const QByteArray& bytes, QString* error) {
    if (path.isEmpty()) {
        return Fail(error, QStringLiteral("no file name"));
    }
    if (NamesDirectory(path)) {
        return Fail(error, QStringLiteral("it is a directory"));
    }
    const Split target = SplitPath(FollowLinks(path));
    const FileDescriptor directory(
        ::open(target.directory.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0) {
        return FailWithErrno(error);
    }
    struct stat existing;
    const bool exists = ::fstatat(directory.get(), target.name.constData(), &existing, 0) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        return Fail(error, QStringLiteral("it is a directory"));
    }

    FileDescriptor file;
    QByteArray temporary;
    do {
        temporary = TemporaryName(target.name);
        file.Reset(::openat(directory.get(), temporary.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    } while (file.get() < 0 && errno == EEXIST);
    if (file.get() < 0) {
        // A list in a directory the user may not change, but the list itself may be writable.
        if (exists && (errno == EACCES || errno == EPERM)) {
            return OverwriteInPlace(directory.get(), target.name, bytes, error);
        }
        return FailWithErrno(error);
    }
    const bool written = WriteAll(file.get(), bytes) &&
                         (!exists || ::fchmod(file.get(), existing.st_mode & 07777) == 0) &&
                         ::fsync(file.get()) == 0 && file.Close() &&
                         ::renameat(directory.get(), temporary.constData(), directory.get(),
                                    target.name.constData()) == 0;
    if (!written) {
        const int cause = errno;
        ::unlinkat(directory.get(), temporary.constData(), 0);
        errno = cause;
        return FailWithErrno(error);
    }
    return true;
}
