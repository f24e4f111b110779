#pragma once

#include <QString>

// One file the run fetches and puts in place.
struct DownloadItem {
    QString name;              // the file list's name as read; used in messages
    QString url;               // download address
    QString tempPath;          // file in the cache directory that receives the download
    QString targetPath;        // local path that the file finally replaces
    QString expectedHash;      // when not empty, the download must have this hash text
    QString expectedSha256{};  // when not empty, the download's SHA-256 (lower-case hex)
};
