#pragma once
// Puts one version into a site folder: SITE/VERSION/files.json, SITE/VERSION/files/..., then
// SITE/manifest.json. Main thread (or any one thread); no output of its own.
//
//   PublishResult done = PublishVersion(PublishPlan{release, site, "2.1", rows, list, manifest});
//   if (!done.ok) report(done.error);
//
// Order and atomicity: the version folder is filled under a hidden temporary name inside SITE
// and renamed into place once complete (never over an existing one); manifest.json is replaced
// last, atomically. A failure leaves no version folder and the former manifest; earlier versions
// are never touched, so clients still downloading them keep finding every file.

#include "shared/FileEntry.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct PublishPlan {
    QString releaseDir;
    QString siteDir;              // created when missing
    QString version;              // a valid folder name (VersionTextProblem is empty)
    std::vector<FileEntry> rows;  // the release's files, names relative to releaseDir
    QByteArray fileList;          // written as VERSION/files.json
    QByteArray manifest;          // written as manifest.json
};

struct PublishResult {
    bool ok = false;
    QString error;     // what failed, when !ok
    qint64 bytes = 0;  // size of the published files
    int linked = 0;    // files hard-linked from the release
    int copied = 0;    // files copied (no hard link possible)
};

PublishResult PublishVersion(const PublishPlan& plan);
