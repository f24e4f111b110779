/*
 * Reads and atomically rewrites the accepted-timestamp file, so a missing, oversized or
 * non-numeric file reads as 0.
 */
#include "updater/engine/AcceptedTimestamp.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

qint64 ReadAcceptedTimestamp(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray digits = file.read(64).trimmed();
    // At most 18 digits always fit a qint64, so toLongLong cannot overflow; signs, spaces inside
    // or other bytes give 0.
    const bool plain =
        !digits.isEmpty() && digits.size() <= 18 &&
        std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c >= '0' && c <= '9'; });
    return plain ? digits.toLongLong() : 0;
}

bool WriteAcceptedTimestamp(const QString& path, qint64 seconds) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(QByteArray::number(seconds) + '\n');
    // Nothing replaces the old file until commit succeeds.
    return file.commit();
}
