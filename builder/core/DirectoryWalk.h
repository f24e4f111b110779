#pragma once
// Depth-first walk of a directory tree in the order the file system enumerates each directory.
//
//   WalkDirectory("/srv/release", callbacks, &cancel);
//   // onFile("/srv/release/a.txt", "a.txt"), onFile("/srv/release/bin/x.so", "bin/x.so"), ...
//
// Everything that is not a directory is reported as a file (hidden files, links to files,
// dangling links, FIFOs alike); "." and ".." never. A subdirectory is walked completely where
// it is met, before the walk of its parent goes on. Symbolic links to directories are entered;
// one that leads back to a directory on its own path is skipped, so a cycle of links ends at
// once. Names that are not well-formed UTF-8 cannot be listed: they, and a directory that
// cannot be opened, are reported as problems. Runs on the calling thread.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

struct ScanProblem {
    enum class Kind {
        UndecodableName,      // left out: the name is not UTF-8
        UnreadableDirectory,  // left out: the directory cannot be opened
        DirectoryLinkCycle,   // skipped: a link back to a directory on its own path
    };
    Kind kind;
    QString name;  // relative to the root, '/' separated; bad bytes as \xNN ("" is the root)
};

struct WalkCallbacks {
    // path: the root, '/', and name, as the file system takes it (bytes); name: relative,
    // '/' separated.
    std::function<void(const QByteArray& path, const QString& name)> onFile;
    std::function<void(const ScanProblem& problem)> onProblem;
};

// root: an existing directory without a trailing '/' (except "/" itself), as the file system
// takes it (bytes: the root's own name need not be UTF-8). Stops early when *cancel becomes
// true.
void WalkDirectory(const QByteArray& root, const WalkCallbacks& callbacks,
                   const std::atomic<bool>* cancel = nullptr);
