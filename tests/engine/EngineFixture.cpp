#include "EngineFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "shared/Crc32.h"
#include "shared/FileEntry.h"
#include "shared/JsonWriter.h"

QString HashOf(const QByteArray& bytes) {
    InitCrc32Table();
    return FormatHashText(FastCrc32(0, bytes.constData(), bytes.size()));
}

void Publisher::Publish(const QString& version, const std::vector<PublishedFile>& files,
                        const QString& mainProgram) {
    std::vector<FileEntry> entries;
    for (const PublishedFile& file : files) {
        const QString name = QString::fromStdString(file.name);
        entries.push_back(FileEntry{name, file.hash.isNull() ? HashOf(file.content) : file.hash});
        server_.Serve("/files/" + file.name, file.content.toStdString());
    }
    server_.Serve("/list.json", WriteFileList(entries).toStdString(), 200, "application/json");
    JsonValue manifest = JsonValue::object();
    manifest["latest"]["version"] = version.toStdString();
    manifest["latest"]["url"] = server_.Url("/list.json");
    manifest["latest"]["mirror"] = server_.Url("/files");
    manifest["main"] = mainProgram.toStdString();
    manifest["title"] = "Test application";
    server_.Serve("/m.json", WriteCompactJson(manifest).toStdString(), 200, "application/json");
}

QString Publisher::ManifestUrl() const {
    return QString::fromStdString(server_.Url("/m.json"));
}

bool WriteFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray StartMarkerScript(const QString& logName) {
    return "#!/bin/sh\necho started >> \"$(dirname \"$0\")/" + logName.toUtf8() + "\"\n";
}

int WaitForLines(const QString& path, int lines, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    int count = 0;
    do {
        count = ReadAll(path).count('\n');
        if (count >= lines) {
            break;
        }
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return count;
}
