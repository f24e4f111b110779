/*
 * Drives the minisign program inside the object's temporary folder: the constructor creates a key
 * pair there without a password, and Sign writes the document to a fixed file, runs minisign on it
 * and reads back the signature file it produced. Each run blocks for up to 60 seconds, and since
 * the file names are fixed, calls on one object must not overlap.
 */
#include "MinisignTool.h"

#include <QFile>
#include <QProcess>

namespace {

bool RunMinisign(const QString& folder, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());  // never wait for a password
    process.start(QStringLiteral("minisign"), arguments);
    // Success needs the program to finish within 60 s, exit normally and return code 0; if the
    // program cannot be started, waitForFinished returns false.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

QByteArray ReadWhole(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array, which callers treat as failure.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

MinisignTool::MinisignTool() {
    // -W makes a key without a password; ready only when the folder exists and key generation
    // succeeded.
    ready_ =
        dir_.isValid() && RunMinisign(dir_.path(), {"-G", "-W", "-p", "key.pub", "-s", "key.sec"});
}

QByteArray MinisignTool::PublicKeyFile() const {
    return ReadWhole(dir_.filePath(QStringLiteral("key.pub")));
}

QByteArray MinisignTool::Sign(const QByteArray& document, Format format,
                              const QString& trustedComment) const {
    const QString path = dir_.filePath(QStringLiteral("document"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(document) != document.size()) {
        return QByteArray();
    }
    file.close();
    // Deletes any earlier signature so the file read at the end comes from this run.
    QFile::remove(path + QStringLiteral(".minisig"));
    QStringList arguments{"-S", "-s", "key.sec", "-m", "document"};
    if (format == Legacy) {
        // -l asks minisign for the legacy signature form.
        arguments << "-l";
    }
    if (!trustedComment.isEmpty()) {
        arguments << "-t" << trustedComment;
    }
    if (!RunMinisign(dir_.path(), arguments)) {
        return QByteArray();
    }
    return ReadWhole(path + QStringLiteral(".minisig"));
}
