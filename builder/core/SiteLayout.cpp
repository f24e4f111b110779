/*
 * Checks version texts and base addresses, derives a version's two addresses from the base, and
 * builds the manifest from them. The SiteAddresses that VersionAddresses returns travel in
 * ManifestFields into the manifest's "latest" object, beside the version and the main program.
 */
#include "builder/core/SiteLayout.h"

#include "shared/JsonWriter.h"

#include <QUrl>

QString VersionTextProblem(const QString& version) {
    if (version.isEmpty()) {
        return QStringLiteral("the version is empty");
    }
    // These two would name the site folder itself or its parent.
    if (version == u"." || version == u"..") {
        return QStringLiteral("the version %1 cannot name a folder").arg(version);
    }
    if (version.contains(u'/') || version.contains(u'\\')) {
        return QStringLiteral("the version %1 contains a path separator").arg(version);
    }
    return QString();
}

bool IsHttpBaseAddress(const QString& base) {
    // StrictMode makes QUrl reject malformed text instead of repairing it, so isValid catches it.
    const QUrl url(base, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

SiteAddresses VersionAddresses(const QString& base, const QString& version) {
    QString root = base;
    while (root.endsWith(u'/')) {
        root.chop(1);
    }
    const QString folder =
        root + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(version)) + u'/';
    return SiteAddresses{folder + QLatin1String(kFileListName),
                         folder + QLatin1String(kMirrorFolderName)};
}

QByteArray WriteManifest(const ManifestFields& fields) {
    JsonValue latest = JsonValue::object();
    // toStdString converts to UTF-8, the encoding the JSON writer gets for every string here.
    latest["version"] = fields.version.toStdString();
    latest["url"] = fields.addresses.fileList.toStdString();
    latest["mirror"] = fields.addresses.mirror.toStdString();
    JsonValue manifest = JsonValue::object();
    manifest["latest"] = std::move(latest);
    manifest["main"] = fields.mainProgram.toStdString();
    if (!fields.title.isEmpty()) {
        manifest["title"] = fields.title.toStdString();
    }
    if (!fields.helpUrl.isEmpty()) {
        manifest["help"] = fields.helpUrl.toStdString();
    }
    return WriteCompactJson(manifest);
}
