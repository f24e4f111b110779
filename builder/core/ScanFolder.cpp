/*
 * Normalises a scan root and lists the files below it. The text overload drops trailing slashes,
 * encodes the root for the file system and asks for CRC-32 only. The byte overload checks that the
 * root is a directory, then gives each file the walk reports to an OrderedHasher and collects the
 * walk's problems. Rows reach the caller's sink through the hasher's callback, which also adds
 * them to result.files.
 */
#include "builder/core/ScanFolder.h"

#include "builder/core/OrderedHasher.h"

#include <QFile>

#include <sys/stat.h>

namespace {

template <typename Text>
Text WithoutTrailingSlashes(Text root) {
    // size() > 1 keeps "/" itself: "///" chops down to "/", and "a/b//" becomes "a/b".
    while (root.size() > 1 && root.endsWith('/')) {
        root.chop(1);
    }
    return root;
}

bool IsDirectory(const QByteArray& path) {
    struct stat info;
    // stat follows symbolic links, so a link to a directory counts as one; a failing stat counts
    // as no directory.
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

QString NormaliseScanRoot(const QString& root) {
    return WithoutTrailingSlashes(root);
}

QByteArray NormaliseScanRoot(const QByteArray& root) {
    return WithoutTrailingSlashes(root);
}

ScanResult ScanFolder(const QString& root, const RowSink& sink, const std::atomic<bool>* cancel,
                      int threads) {
    const QString directory = NormaliseScanRoot(root);
    if (directory.isEmpty()) {
        return ScanResult();
    }
    return ScanFolder(QFile::encodeName(directory), DigestSet::Crc32Only, sink, cancel, threads);
}

ScanResult ScanFolder(const QByteArray& root, DigestSet digests, const RowSink& sink,
                      const std::atomic<bool>* cancel, int threads) {
    ScanResult result;
    const QByteArray directory = NormaliseScanRoot(root);
    if (directory.isEmpty() || !IsDirectory(directory)) {
        return result;
    }
    result.rootIsDirectory = true;
    OrderedHasher hasher(
        threads > 0 ? threads : OrderedHasher::DefaultThreadCount(), digests,
        [&](std::vector<FileEntry>&& rows) {
            result.files += static_cast<qint64>(rows.size());
            sink(std::move(rows));
        },
        cancel);
    WalkCallbacks callbacks;
    callbacks.onFile = [&](const QByteArray& path, const QString& name) { hasher.Add(path, name); };
    callbacks.onProblem = [&](const ScanProblem& problem) { result.problems.push_back(problem); };
    WalkDirectory(directory, callbacks, cancel);
    // Called only after the walk has added every file to the hasher.
    hasher.Finish();
    // Read after Finish, so a cancel raised while the last batches are hashed is reported too.
    result.cancelled = cancel && cancel->load();
    return result;
}
