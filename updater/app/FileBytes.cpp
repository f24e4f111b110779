/*
 * Loads a file's bytes into memory, looping until a read stops giving data.
 */
#include "updater/app/FileBytes.h"

#include <QFile>

QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray bytes;
    char chunk[1024];
    for (;;) {
        const qint64 count = file.read(chunk, sizeof chunk);
        // A read returns 0 at end of file and -1 on error; both end the loop and keep what was
        // appended.
        if (count <= 0) {
            break;
        }
        bytes.append(chunk, static_cast<qsizetype>(count));
    }
    return bytes;
}
