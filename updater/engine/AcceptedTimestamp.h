#pragma once
// The newest signing time of a manifest this installation has accepted, kept in a file of its
// own in the cache directory (decimal seconds since 1970). A manifest signed earlier is a
// replay of an older release and is refused.

#include <QString>

// The stored seconds; 0 when the file is missing or does not hold a plain decimal number.
qint64 ReadAcceptedTimestamp(const QString& path);

// Replaces the file atomically (QSaveFile); false when it could not be written.
bool WriteAcceptedTimestamp(const QString& path, qint64 seconds);
