#pragma once
// A published release on a real server on 127.0.0.1, and an application directory to update.
//
//   Publisher release(server);
//   release.Publish("2.0", {{"a.txt", "new"}}, "run.sh");
//   QString url = release.ManifestUrl();

#include <QByteArray>
#include <QString>
#include <map>
#include <string>

#include "MinisignTool.h"
#include "TestServer.h"

struct PublishedFile {
    std::string name;    // as the file list names it
    QByteArray content;  // what the server sends
    QString hash;        // the list's hash text; empty: computed from content
};

// How a release is signed: with a tool, every entry gets the SHA-256 of its content and both
// documents are served with their signatures beside them ("/m.json.minisig", ...).
struct Signing {
    const MinisignTool* tool = nullptr;  // none: unsigned, entries without sha256
    MinisignTool::Format format = MinisignTool::Prehashed;
    QString manifestComment{};  // the manifest's trusted comment; "" keeps minisign's own
};

class Publisher {
public:
    explicit Publisher(TestServer& server) : server_(server) {}
    // Serves /m.json (version, list address, mirror /files, main) and /list.json, and every
    // file under /files/<name>.
    void Publish(const QString& version, const std::vector<PublishedFile>& files,
                 const QString& mainProgram = QString(), const Signing& signing = {});
    QString ManifestUrl() const;
    // The documents of the last Publish, as served.
    QByteArray ManifestBytes() const { return manifest_; }
    QByteArray ListBytes() const { return list_; }

private:
    TestServer& server_;
    QByteArray manifest_;
    QByteArray list_;
};

// The CRC-32 hash text of bytes.
QString HashOf(const QByteArray& bytes);
// The SHA-256 of bytes as 64 lower-case hex digits.
QString Sha256Of(const QByteArray& bytes);
// Writes a file (directories included); false on failure.
bool WriteFile(const QString& path, const QByteArray& content);
QByteArray ReadAll(const QString& path);
// A shell script that appends one line to `logName` in its own directory each time it runs.
QByteArray StartMarkerScript(const QString& logName);
// Waits (polling, up to timeoutMs) until the file has at least `lines` lines; returns its count.
int WaitForLines(const QString& path, int lines, int timeoutMs = 10000);
