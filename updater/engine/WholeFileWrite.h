#pragma once

#include <QByteArray>
#include <QString>

// Replaces `path` by a file holding exactly `bytes`, or leaves it as it was. The bytes go to a
// new temporary file beside it; every write, the flush to disk and the close are checked, and
// only then is the temporary file renamed over `path`. On any failure (disk full, file size
// limit, no permission) the temporary file is removed and false is returned. The new file gets
// mode 0644 less the umask. Callable from any thread; not for two writers of one path at once.
bool WriteWholeFile(const QString& path, const QByteArray& bytes);
