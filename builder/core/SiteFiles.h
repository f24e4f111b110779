#pragma once
// The two file system steps of publishing that Qt does not offer: a hard link (copy where the
// file system refuses one) and a rename that never replaces its target. Callable from any
// thread; failures come back as false with the reason in *error (when given).

#include <QString>

// Makes `to` name the content of `from`: a hard link to the file `from` resolves to when the
// file system allows one, otherwise a copy (permissions kept). `to` must not exist yet.
// *linked (when given) tells which of the two it was.
bool LinkOrCopyFile(const QString& from, const QString& to, bool* linked, QString* error);

// Gives a folder the mode any new folder gets (0777 less the umask): temporary folders are
// private to their owner, and a web server reading the site is usually another user.
bool MakeFolderShared(const QString& path, QString* error);

// Renames `from` (a file or directory) to `to` in one step; fails when `to` exists, even as an
// empty directory, so a concurrent publish of the same name is never overwritten.
bool RenameWithoutReplacing(const QString& from, const QString& to, QString* error);
