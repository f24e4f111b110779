#include "updater/engine/WriteProbe.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

int ProbeWriteAccess(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) {
        const QString probePath = path + QStringLiteral("Memory.tmp");
        QFile probe(probePath);
        if (probe.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
            probe.write(QByteArray("t\0e\0s\0t\0", 8));  // "test" as UTF-16LE
            probe.close();
        }
        if (!QFile::exists(probePath)) {
            return 22;
        }
        return QFile::remove(probePath) ? 0 : 20;
    }
    if (!info.exists()) {
        return 0;
    }
    const QByteArray native = QFile::encodeName(path);
    // O_RDWR fails with ETXTBSY for a running program, the nearest thing to "in use" here.
    const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return 21;
    }
    ::close(fd);
    // The new file is renamed over this one, which needs a writable directory.
    const QByteArray directory = QFile::encodeName(info.absolutePath());
    if (::access(directory.constData(), W_OK | X_OK) != 0) {
        return 21;
    }
    return 0;
}
