#include "updater/engine/DownloadPlan.h"

#include <QCryptographicHash>
#include <QDir>

namespace {

// The characters of a file name that an address would read as something else: an escape, the
// start of a query or of a fragment, a separator between words.
QString EscapeName(const QString& name) {
    QString escaped;
    escaped.reserve(name.size());
    for (const QChar c : name) {
        switch (c.unicode()) {
            case '%':
                escaped += QLatin1String("%25");
                break;
            case '?':
                escaped += QLatin1String("%3F");
                break;
            case '#':
                escaped += QLatin1String("%23");
                break;
            case ' ':
                escaped += QLatin1String("%20");
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

}  // namespace

QString DownloadAddress(const QString& mirror, const QString& name) {
    QString address = mirror + QLatin1Char('/') + EscapeName(name);
    // QString::replace scans left to right without overlap: exactly one pass.
    address.replace(QStringLiteral("//"), QStringLiteral("/"));
    return address;
}

QString JoinedPath(const QString& currentDir, const QString& name) {
    return currentDir + QLatin1Char('/') + name;
}

QString LocalPath(const QString& currentDir, const QString& name) {
    QString relative = name;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // cleanPath also collapses runs of '/' and resolves "." and "..".
    return QDir::cleanPath(JoinedPath(currentDir, relative));
}

QString TempFileName(const QString& joinedPath) {
    QByteArray bytes;
    bytes.reserve(joinedPath.size() * 2);
    for (const QChar c : joinedPath) {
        const char16_t unit = c.unicode();
        bytes.append(static_cast<char>(unit & 0xFF));
        bytes.append(static_cast<char>(unit >> 8));
    }
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex()) + QStringLiteral(".dat");
}

bool IsInsideDirectory(const QString& path, const QString& directory) {
    const QString cleanPath = QDir::cleanPath(path);
    QString cleanDirectory = QDir::cleanPath(directory);
    if (!cleanDirectory.endsWith(QLatin1Char('/'))) {
        cleanDirectory += QLatin1Char('/');
    }
    // A cleaned path keeps ".." only at its start, so a prefix test is enough.
    return cleanPath.size() > cleanDirectory.size() && cleanPath.startsWith(cleanDirectory) &&
           !cleanPath.mid(cleanDirectory.size()).startsWith(QStringLiteral("../")) &&
           cleanPath.mid(cleanDirectory.size()) != QStringLiteral("..");
}
