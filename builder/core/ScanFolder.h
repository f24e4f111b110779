#pragma once
// The scan of a release directory: every file below the root with the hash text of its content,
// in depth-first order, handed over in batches while the scan runs.
//
//   ScanResult result = ScanFolder("/srv/release/", [&](std::vector<FileEntry>&& rows) {
//       list.insert(list.end(), rows.begin(), rows.end());
//   });
//
// Runs on the calling thread (hashing uses a small pool of its own); the sink runs on the
// calling thread too. A file that cannot be read is listed with the empty hash text.

#include "builder/core/DirectoryWalk.h"
#include "builder/core/FileDigests.h"
#include "shared/FileEntry.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

struct ScanResult {
    bool rootIsDirectory = false;  // false: nothing was listed
    qint64 files = 0;              // rows handed to the sink
    std::vector<ScanProblem> problems;
    bool cancelled = false;
};

using RowSink = std::function<void(std::vector<FileEntry>&& rows)>;

// The root as the scan uses it: trailing '/' removed (except for "/" itself), so names stay
// relative to the directory however it was typed.
QString NormaliseScanRoot(const QString& root);

// The same for a root given as the file system takes it (bytes, need not be UTF-8).
QByteArray NormaliseScanRoot(const QByteArray& root);

// root may be typed text: it is normalised first; an empty text or anything but an existing
// directory (a link to one counts) lists nothing. threads 0: OrderedHasher's default.
ScanResult ScanFolder(const QString& root, const RowSink& sink,
                      const std::atomic<bool>* cancel = nullptr, int threads = 0);

// The same for a root given as bytes (a command line argument), with the digests asked for.
ScanResult ScanFolder(const QByteArray& root, DigestSet digests, const RowSink& sink,
                      const std::atomic<bool>* cancel = nullptr, int threads = 0);
