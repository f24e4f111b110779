#pragma once
// The manifest and the file list read as the updater reads them: the same UTF-8 decoding, the
// updater's own manifest values (ManifestValues.h) and file-list entries (ReadFileEntries), and
// its rule that every name stays inside the application directory. Pure functions, callable
// from any thread.
//
//   ManifestReading manifest = ReadManifest(body);
//   if (!manifest.ok) report(manifest.error);
//   FileListReading list = ReadFileList(listBody);

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

struct ManifestReading {
    bool ok = false;
    QString error;  // why the updater could not use it, when !ok
    QString version;
    QString fileListUrl;
    QString mirror;
    QString mainProgram;
};

ManifestReading ReadManifest(const QByteArray& body);

struct ListedFile {
    QString name;
    QString hash;
    std::optional<QString> sha256;  // 64 lower-case hex digits, when the entry gives one
};

struct FileListReading {
    bool ok = false;
    QString error;
    std::vector<ListedFile> files;  // in the updater's order
    // The first entry that gives no sha256, of all the entries (the updater, trusting a key,
    // refuses the list for it).
    std::optional<QString> entryWithoutSha256;
};

FileListReading ReadFileList(const QByteArray& body);
