#pragma once
// The pure rules that turn a file-list entry into a download: its address, its local path and
// the name of its temporary file. No file system access; callable from any thread.

#include <QString>

// mirror + "/" + name, with the name's '%', '?', '#' and blanks escaped (%25, %3F, %23, %20) so
// that it reaches the server as that name, then every "//" replaced by "/" in one left-to-right
// pass ("///" gives "//"; a scheme's "//" collapses too, which the transfer layer accepts).
QString DownloadAddress(const QString& mirror, const QString& name);

// The joined path: currentDir + "/" + name, as they are. The temporary file's name is taken
// from it, so "bin/a" and "bin\a" share a target but not a temporary file.
QString JoinedPath(const QString& currentDir, const QString& name);

// The local path of a list entry: currentDir + "/" + name, where '\' and '/' both separate
// in the name (not in currentDir, whose own name may hold a '\'), runs of separators
// collapse, "." and ".." are resolved lexically.
QString LocalPath(const QString& currentDir, const QString& name);

// MD5 of the joined path's UTF-16LE bytes as 32 lower-case hex digits, then ".dat".
QString TempFileName(const QString& joinedPath);

// Whether the cleaned `path` lies strictly below the cleaned `directory` (lexically).
bool IsInsideDirectory(const QString& path, const QString& directory);
