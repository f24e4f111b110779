#pragma once
// One published file of a file-list document: its relative name and its hash text.

#include <QString>

struct FileEntry {
    QString name;  // path relative to the application directory, '/' (or '\') separated
    QString hash;  // hash text, or "" when the file could not be read
};
