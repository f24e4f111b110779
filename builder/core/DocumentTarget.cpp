#include "builder/core/DocumentTarget.h"

#include <QSaveFile>

QString ApplyJsonExtension(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString extension = dot > slash ? path.mid(dot + 1) : QString();
    if (extension.toLower() == QLatin1String("json")) {
        return path;
    }
    return path + QStringLiteral(".json");
}

bool WriteDocumentFile(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written && error) {
        *error = file.errorString();
    }
    return written;
}
