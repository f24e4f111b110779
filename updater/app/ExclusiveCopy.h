#pragma once

#include <QString>

// Copies source to target unless target exists, as one step: the bytes go to a temporary file
// beside target, which is then linked to the target name, so target never appears half
// written. target gets the permission bits `mode` (source's own when -1) plus execute bits (for
// owner always, for group and others where they may read): this copies the updater's own
// executable. On failure returns false and sets *errorText to the system's text for the failed
// call.
bool CopyExecutableExclusive(const QString& source, const QString& target, QString* errorText,
                             int mode = -1);
