#pragma once

#include <QByteArray>
#include <QString>

// The whole content of a file, read in chunks of 1024 bytes. Empty when the file cannot be
// opened (missing, a directory, no permission); after a read error, what was read until then.
// Callable from any thread.
QByteArray ReadFileBytes(const QString& path);
