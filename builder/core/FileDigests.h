#pragma once
// The hash texts of one file's content, computed in a single read: the CRC-32 hash text always,
// the SHA-256 when asked for.
//
//   const FileDigests digests = HashFileContent("/srv/release/bin/app", DigestSet::WithSha256);
//   if (!digests.opened) { ... }   // both texts are then ""
//
// Callable from any thread; each thread reuses one read block of its own.

#include <QByteArray>
#include <QString>

enum class DigestSet { Crc32Only, WithSha256 };

struct FileDigests {
    bool opened = false;  // false: not a regular file, missing, or no permission
    QString crc32;        // eight upper-case hex digits; "" when not opened
    QString sha256;       // 64 lower-case hex digits; "" when not opened or not asked for
};

// path: the file's name as the file system takes it (bytes, not necessarily UTF-8). Only
// regular files are read (a FIFO would block, a device may never end); links are followed.
// A read error part way counts as the end of the file, as for GetFileCrc32.
FileDigests HashFileContent(const QByteArray& path, DigestSet set);
