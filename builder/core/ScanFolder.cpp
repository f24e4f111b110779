#include "builder/core/ScanFolder.h"

#include "builder/core/OrderedHasher.h"

#include <QFileInfo>

QString NormaliseScanRoot(const QString& root) {
    QString normalised = root;
    while (normalised.size() > 1 && normalised.endsWith(u'/')) {
        normalised.chop(1);
    }
    return normalised;
}

ScanResult ScanFolder(const QString& root, const RowSink& sink, const std::atomic<bool>* cancel,
                      int threads) {
    ScanResult result;
    const QString directory = NormaliseScanRoot(root);
    if (directory.isEmpty() || !QFileInfo(directory).isDir()) {
        return result;
    }
    result.rootIsDirectory = true;
    OrderedHasher hasher(
        threads > 0 ? threads : OrderedHasher::DefaultThreadCount(),
        [&](std::vector<FileEntry>&& rows) {
            result.files += static_cast<qint64>(rows.size());
            sink(std::move(rows));
        },
        cancel);
    WalkCallbacks callbacks;
    callbacks.onFile = [&](const QString& path, const QString& name) { hasher.Add(path, name); };
    callbacks.onProblem = [&](const ScanProblem& problem) { result.problems.push_back(problem); };
    WalkDirectory(directory, callbacks, cancel);
    hasher.Finish();
    result.cancelled = cancel && cancel->load();
    return result;
}
