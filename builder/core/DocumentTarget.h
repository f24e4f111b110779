#pragma once
// Where and how a document is written: the ".json" rule for the chosen name, and a write that
// replaces the whole target or leaves it as it was. Callable from any thread.

#include <QByteArray>
#include <QString>

// Appends ".json" unless the file name's extension (after its last dot), in lower case, is
// exactly "json": list -> list.json, list.txt -> list.txt.json, list.JSON stays.
QString ApplyJsonExtension(const QString& path);

// Replaces the file at path with exactly these bytes, atomically (a temporary file beside it,
// renamed over it): on failure the former file is untouched and *error (when given) says why.
bool WriteDocumentFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);
