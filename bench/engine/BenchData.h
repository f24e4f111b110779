#pragma once
// Test data and reference tools for the engine benchmark: files with known hashes, the
// documents that publish them, an nginx serving a directory, and timing of shell commands.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "shared/FileEntry.h"

// Writes `size` pseudo-random bytes (seeded) to path; returns the hash text, "" on failure.
QString WriteRandomFile(const QString& path, qint64 size, uint64_t seed);
// Writes the file list and a manifest (version, list at base/listName, mirror base/mirror).
bool WriteRelease(const QString& siteDir, const QString& baseUrl, const QString& name,
                  const std::vector<FileEntry>& entries);

// nginx on 127.0.0.1 serving `root`, for as long as the object lives.
class Nginx {
public:
    Nginx(const QString& prefix, const QString& root);
    ~Nginx();
    bool Running() const { return pid_ > 0; }
    QString BaseUrl() const;

private:
    qint64 pid_ = 0;
    int port_ = 0;
};

// Runs `command` with /bin/sh and returns the wall time in seconds (negative on failure).
double TimeShell(const QString& command);
double Seconds(qint64 nanoseconds);
long PeakMemoryKiB();
