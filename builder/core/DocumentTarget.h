#pragma once
// Where and how a document is written: the ".json" rule for the chosen name, and a write that
// replaces the whole target or leaves it as it was. Callable from any thread.
//
//   const QByteArray target = ApplyJsonExtension(QByteArray(argv[2]));  // names as bytes
//   if (NamesDirectory(target) || !WriteDocumentFile(target, document, &error)) { ... }

#include <QByteArray>
#include <QString>

// Appends ".json" unless the file name's extension (after its last dot), in lower case, is
// exactly "json": list -> list.json, list.txt -> list.txt.json, list.JSON stays.
QString ApplyJsonExtension(const QString& path);
// The same for a name as the file system takes it (bytes, need not be UTF-8).
QByteArray ApplyJsonExtension(const QByteArray& path);

// True when the chosen name can only mean a directory: it ends in '/', or a directory (or a
// link to one) exists there. Such a name gets no ".json" and no document.
bool NamesDirectory(const QByteArray& path);

// Replaces the file at path with exactly these bytes. Normally atomic (a temporary file beside
// it, renamed over it): on failure the former file is untouched and *error (when given) says
// why. When the directory takes no new file (no write permission on it) but the file itself
// is writable, the file is overwritten in place instead, which is not atomic. A link is
// followed: the file it leads to is replaced and the link stays. The replaced file's
// permission bits are kept. A directory at path is refused.
bool WriteDocumentFile(const QByteArray& path, const QByteArray& bytes, QString* error = nullptr);
// The same for a name in Qt's form (from the dialog).
bool WriteDocumentFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);
