#pragma once
// One published file of a file-list document: its relative name, its hash text and, when the
// list gives one, the SHA-256 of its content.

#include <QString>

struct FileEntry {
    QString name;         // path relative to the application directory, '/' (or '\') separated
    QString hash;         // CRC-32 hash text, or "" when the file could not be read
    QString sha256 = {};  // 64 lower-case hex digits of the content's SHA-256; "" when the list
                          // gives none or the file could not be read
};
