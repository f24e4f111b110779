#pragma once
// One published file of a file-list document: its relative name, its hash text and, when the
// list gives one, the SHA-256 of its content.

#include <QString>

struct FileEntry {
    QString name;      // path relative to the application directory, '/' (or '\') separated
    QString hash;      // hash text, or "" when the file could not be read
    QString sha256{};  // 64 lower-case hex digits, or "" when the list gives none
};
