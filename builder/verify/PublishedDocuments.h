#pragma once
// The manifest and the file list read as the updater reads them (shared/JsonReader's rules,
// the updater's UTF-8 decoding, its rule that every name stays inside the application
// directory), plus each entry's optional `sha256`. Pure functions, callable from any thread.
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
    std::optional<QString> sha256;  // the member's text when the entry carries a string there
    bool sha256Malformed = false;   // present but not a string of 64 lower-case hex digits
};

struct FileListReading {
    bool ok = false;
    QString error;
    std::vector<ListedFile> files;  // in the updater's order
};

FileListReading ReadFileList(const QByteArray& body);
