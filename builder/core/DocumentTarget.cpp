/*
 * Shares one ".json" rule between names held as text and as bytes through a template, and sends
 * the text-form write to the byte-form write after converting the name with QFile::encodeName.
 */
#include "builder/core/DocumentTarget.h"

#include <QFile>

namespace {

template <typename Text>
Text WithJsonExtension(const Text& path) {
    const qsizetype slash = path.lastIndexOf('/');
    const qsizetype dot = path.lastIndexOf('.');
    // Only a dot after the last slash starts an extension, so "v1.2/list" has none and becomes
    // "v1.2/list.json".
    const Text extension = dot > slash ? path.mid(dot + 1) : Text();
    if (extension.toLower() == "json") {
        return path;
    }
    return path + ".json";
}

}  // namespace

QString ApplyJsonExtension(const QString& path) {
    return WithJsonExtension(path);
}

QByteArray ApplyJsonExtension(const QByteArray& path) {
    return WithJsonExtension(path);
}

bool WriteDocumentFile(const QString& path, const QByteArray& bytes, QString* error) {
    return WriteDocumentFile(QFile::encodeName(path), bytes, error);
}
