// Publishes a directory as an update on 127.0.0.1 for demonstrations and screenshots:
//   window_sample_server DIR BYTES_PER_SECOND VERSION [TITLE]
// serves /manifest.json, /files.json (names and CRC-32 of every file under DIR) and each file
// under /files/ at about BYTES_PER_SECOND. Prints the manifest's address on its first line and
// serves until it is terminated.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "TestServer.h"
#include "shared/Crc32.h"
#include "shared/JsonWriter.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: %s DIR BYTES_PER_SECOND VERSION [TITLE]\n", argv[0]);
        return 2;
    }
    const QDir root(QFileInfo(args[1]).absoluteFilePath());
    const size_t rate = args[2].toULongLong();
    const QString version = args[3];
    const QString title = args.size() > 4 ? args[4] : QStringLiteral("QuorvixUpdater");

    TestServer server;
    if (!server.IsRunning() || rate == 0) {
        std::fprintf(stderr, "cannot serve\n");
        return 1;
    }
    std::vector<FileEntry> entries;
    QStringList names;
    QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        names.append(root.relativeFilePath(it.next()));
    }
    names.sort();
    for (const QString& name : names) {
        QFile file(root.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qUtf8Printable(name));
            return 1;
        }
        const QByteArray content = file.readAll();
        entries.push_back({name, FormatHashText(FastCrc32(0, content.data(), content.size()))});
        server.Slow("/files/" + name.toStdString(), content.toStdString(), rate);
    }
    server.Serve("/files.json", WriteFileList(entries).toStdString(), 200, "application/json");

    JsonValue manifest;
    manifest["latest"]["version"] = version.toStdString();
    manifest["latest"]["url"] = server.Url("/files.json");
    manifest["latest"]["mirror"] = server.Url("/files");
    manifest["title"] = title.toStdString();
    manifest["main"] = "";
    server.Serve("/manifest.json", WriteCompactJson(manifest).toStdString(), 200,
                 "application/json");

    std::printf("%s\n", server.Url("/manifest.json").c_str());
    std::fflush(stdout);
    return app.exec();
}
