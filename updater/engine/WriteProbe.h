#pragma once

#include <QString>

// Whether `path` can be written before anything is downloaded. 0 when it can (also when nothing
// is there); 21 when an existing file cannot be opened for writing (a running program, no
// permission, read-only) or its directory does not let it be replaced; for a directory, 22 when
// the probe file "<path>Memory.tmp" cannot be made and 20 when it cannot be removed.
// Callable from any thread.
int ProbeWriteAccess(const QString& path);
