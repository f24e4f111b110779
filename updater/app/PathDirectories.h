#pragma once

#include <QString>

// Creates every directory on the way to the file filePath names. '/' and '\' both separate,
// runs of separators count as one. True when every directory exists afterwards; false at the
// first one that cannot be created (those made before it stay) and for a path without any
// separator. Callable from any thread.
bool CreatePathDirectories(const QString& filePath);
