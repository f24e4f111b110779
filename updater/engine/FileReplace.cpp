#include "updater/engine/FileReplace.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "updater/app/LastError.h"
#include "updater/app/Pause.h"

namespace {

constexpr int kReplaceAttempts = 7;
constexpr int kAttemptPauseMs = 500;

bool StartsLikeProgram(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char head[4] = {};
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    return (got >= 2 && head[0] == '#' && head[1] == '!') ||
           (got == 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F');
}

// The mode the installed file gets; `source` already has the default mode of a new file.
mode_t InstalledMode(const QByteArray& source, const QByteArray& destination, bool executable) {
    struct stat info {};
    mode_t mode = 0;
    if (::stat(destination.constData(), &info) == 0 && S_ISREG(info.st_mode)) {
        mode = info.st_mode & 07777;
    } else {
        mode = ::stat(source.constData(), &info) == 0 ? (info.st_mode & 0777) : 0644;
        if (StartsLikeProgram(source)) {
            executable = true;
        }
    }
    if (executable) {
        mode |= (mode & 0444) >> 2;  // execute wherever reading is allowed
    }
    return mode;
}

// A copy of `file` beside `destination`, with the given mode, for when a rename cannot cross
// from the file's place to the destination's (another file system, or another mount of the
// same one, which a device number does not tell). Empty when the copy failed (errno is set).
QString StageBeside(const QString& file, const QString& destination, mode_t mode) {
    const QFileInfo target(destination);
    const QString staged = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral(".quorvix-new");
    QFile::remove(staged);
    if (!QFile::copy(file, staged) || ::chmod(QFile::encodeName(staged).constData(), mode) != 0) {
        const int error = errno;
        QFile::remove(staged);
        errno = error;
        return QString();
    }
    return staged;
}

ReplaceResult Failure(ReplaceResult::Kind kind) {
    ReplaceResult result;
    result.kind = kind;
    result.errorText = GetLastErrorText();
    return result;
}

}  // namespace

ReplaceResult ReplaceFile(const QString& newFile, const QString& destination, bool executable) {
    const QByteArray destinationPath = QFile::encodeName(destination);
    QByteArray sourcePath = QFile::encodeName(newFile);
    const mode_t mode = InstalledMode(sourcePath, destinationPath, executable);
    if (::chmod(sourcePath.constData(), mode) != 0) {
        return Failure(ReplaceResult::MoveFailed);
    }
    QString staged;  // the copy beside the destination once a rename could not cross over
    for (int attempt = 1;; ++attempt) {
        if (::rename(sourcePath.constData(), destinationPath.constData()) == 0) {
            break;
        }
        if (errno == EXDEV && staged.isEmpty()) {
            staged = StageBeside(newFile, destination, mode);
            if (staged.isEmpty()) {
                return Failure(ReplaceResult::MoveFailed);
            }
            sourcePath = QFile::encodeName(staged);
            --attempt;  // the crossing was no attempt on the destination
            continue;
        }
        ReplaceResult result = Failure(ReplaceResult::MoveFailed);
        struct stat info {};
        const bool occupied = ::lstat(destinationPath.constData(), &info) == 0;
        if (occupied) {
            Pause(kAttemptPauseMs);
        }
        if (!occupied || attempt >= kReplaceAttempts) {
            if (occupied) {
                result.kind = ReplaceResult::AttemptsRanOut;
            }
            if (!staged.isEmpty()) {
                QFile::remove(staged);
            }
            return result;
        }
    }
    if (!staged.isEmpty()) {
        QFile::remove(newFile);  // the move consumes the downloaded file
    }
    return {};
}
