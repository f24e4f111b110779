#pragma once
// One listed file fetched from the mirror, as the updater would fetch it, and compared with
// its entry. Blocking; callable from any one thread at a time per scratch file.
//
//   MirrorFileCheck check = CheckMirrorFile(DownloadAddress(mirror, file.name), file, scratch);
//   if (check.verdict != MirrorVerdict::Matches) print(DescribeFailure(file, check));

#include "builder/verify/PublishedDocuments.h"

#include <QString>

enum class MirrorVerdict {
    Matches,         // CRC-32 (and sha256 when listed) equal the entry
    Missing,         // the server answers with an HTTP error status
    TransferFailed,  // no answer, or the transfer broke off
    Stale,           // the CRC-32 differs from the entry
    Mismatched,      // the CRC-32 matches but the sha256 does not
    Unhashed,        // the entry carries an empty hash: clients can never check the file
};

struct MirrorFileCheck {
    MirrorVerdict verdict = MirrorVerdict::TransferFailed;
    qint64 bytes = 0;      // bytes received
    long httpStatus = 0;   // when it was asked for (a failed or stale download), else 0
    int transferCode = 0;  // the transfer's result (0 or a libcurl code)
    QString crc32;         // hash text of what arrived
};

// Downloads `url` into `scratchFile` (replaced) and compares it with `file`.
MirrorFileCheck CheckMirrorFile(const QString& url, const ListedFile& file,
                                const QString& scratchFile);

// One line for the report, e.g. "missing    bin/app (HTTP 404)".
QString DescribeFailure(const ListedFile& file, const MirrorFileCheck& check);
