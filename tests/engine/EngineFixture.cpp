/*
 * Builds a test release on a TestServer and offers small file helpers for the engine tests.
 * Publish hashes each file (CRC-32 text unless a hash is given), serves it under /files/<name>,
 * writes the file list, then writes a manifest that points at /list.json and the /files mirror.
 * With a signing tool it also serves minisign signatures of both documents. manifest_ and list_
 * keep the exact served bytes, so tests can alter or re-sign them afterwards. WaitForLines polls a
 * log that StartMarkerScript scripts append to.
 */
#include "EngineFixture.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "shared/Crc32.h"
#include "shared/FileEntry.h"
#include "shared/JsonWriter.h"

QString HashOf(const QByteArray& bytes) {
    // The CRC table is set up on every call, so HashOf needs no separate setup before FastCrc32
    // reads it.
    InitCrc32Table();
    return FormatHashText(FastCrc32(0, bytes.constData(), bytes.size()));
}

QString Sha256Of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

void Publisher::Publish(const QString& version, const std::vector<PublishedFile>& files,
                        const QString& mainProgram, const Signing& signing) {
    std::vector<FileEntry> entries;
    JsonValue signedEntries = JsonValue::array();
    for (const PublishedFile& file : files) {
        const QString name = QString::fromStdString(file.name);
        // A null hash means none was given. A caller can pass a hash of other bytes, so the list
        // disagrees with the content that is served.
        const QString hash = file.hash.isNull() ? HashOf(file.content) : file.hash;
        entries.push_back(FileEntry{name, hash});
        signedEntries.push_back({{"hash", hash.toStdString()},
                                 {"name", file.name},
                                 {"sha256", Sha256Of(file.content).toStdString()}});
        server_.Serve("/files/" + file.name, file.content.toStdString());
    }
    // Only a signed list carries sha256 per entry. WriteFileList writes just name and hash, so an
    // unsigned list never has sha256.
    if (signing.tool) {
        JsonValue list = JsonValue::object();
        list["files"] = signedEntries;
        list_ = WriteCompactJson(list);
    } else {
        list_ = WriteFileList(entries);
    }
    // list_ is set before it is served, so the signatures below cover exactly the bytes clients
    // receive.
    server_.Serve("/list.json", list_.toStdString(), 200, "application/json");
    JsonValue manifest = JsonValue::object();
    manifest["latest"]["version"] = version.toStdString();
    manifest["latest"]["url"] = server_.Url("/list.json");
    manifest["latest"]["mirror"] = server_.Url("/files");
    manifest["main"] = mainProgram.toStdString();
    manifest["title"] = "Test application";
    manifest_ = WriteCompactJson(manifest);
    server_.Serve("/m.json", manifest_.toStdString(), 200, "application/json");
    // The manifest is signed with signing.manifestComment as its trusted comment; the list gets
    // the tool's default comment.
    if (signing.tool) {
        server_.Serve(
            "/m.json.minisig",
            signing.tool->Sign(manifest_, signing.format, signing.manifestComment).toStdString());
        server_.Serve("/list.json.minisig",
                      signing.tool->Sign(list_, signing.format).toStdString());
    }
}

QString Publisher::ManifestUrl() const {
    return QString::fromStdString(server_.Url("/m.json"));
}

bool WriteFile(const QString& path, const QByteArray& content) {
    // Creates any missing parent directories. Its result is ignored; if they cannot be made, open
    // fails and false is returned.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncate drops old content. True only when every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // A missing or unreadable file reads as empty, so WaitForLines counts 0 lines for it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray StartMarkerScript(const QString& logName) {
    // dirname "$0" resolves the script's own directory, so the log lands beside the script
    // whatever the working directory is.
    return "#!/bin/sh\necho started >> \"$(dirname \"$0\")/" + logName.toUtf8() + "\"\n";
}

int WaitForLines(const QString& path, int lines, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    int count = 0;
    do {
        // The whole file is re-read on each poll. The do-while reads at least once even with a
        // zero timeout; the last count is returned even when it is below `lines`.
        count = ReadAll(path).count('\n');
        if (count >= lines) {
            break;
        }
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return count;
}
