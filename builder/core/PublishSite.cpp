#include "builder/core/PublishSite.h"

#include "builder/core/DocumentTarget.h"
#include "builder/core/SiteFiles.h"
#include "builder/core/SiteLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

PublishResult Failed(const QString& error) {
    PublishResult result;
    result.error = error;
    return result;
}

// Fills the staging folder; the result's counts are filled as it goes.
bool FillVersionFolder(const PublishPlan& plan, const QString& staging, PublishResult& result) {
    QString error;
    const QString listPath = staging + u'/' + QLatin1String(kFileListName);
    if (!WriteDocumentFile(listPath, plan.fileList, &error)) {
        result.error = QStringLiteral("cannot write %1: %2").arg(listPath, error);
        return false;
    }
    const QString mirror = staging + u'/' + QLatin1String(kMirrorFolderName);
    for (const FileEntry& row : plan.rows) {
        const QString target = mirror + u'/' + row.name;
        if (!QDir().mkpath(QFileInfo(target).path())) {
            result.error = QStringLiteral("cannot create the folder for %1").arg(row.name);
            return false;
        }
        bool linked = false;
        if (!LinkOrCopyFile(plan.releaseDir + u'/' + row.name, target, &linked, &error)) {
            result.error = QStringLiteral("cannot publish %1: %2").arg(row.name, error);
            return false;
        }
        ++(linked ? result.linked : result.copied);
        result.bytes += QFileInfo(target).size();
    }
    return true;
}

}  // namespace

PublishResult PublishVersion(const PublishPlan& plan) {
    if (!QDir().mkpath(plan.siteDir)) {
        return Failed(QStringLiteral("cannot create the site folder %1").arg(plan.siteDir));
    }
    // Inside the site, so the final rename stays on one file system; hidden, so a listing of
    // the site never shows a half version.
    QTemporaryDir staging(plan.siteDir + QStringLiteral("/.publishing-XXXXXX"));
    if (!staging.isValid()) {
        return Failed(QStringLiteral("cannot create a folder in %1: %2")
                          .arg(plan.siteDir, staging.errorString()));
    }
    PublishResult result;
    if (!FillVersionFolder(plan, staging.path(), result)) {
        return result;
    }
    QString error;
    if (!MakeFolderShared(staging.path(), &error)) {
        return Failed(QStringLiteral("cannot open %1 to readers: %2").arg(staging.path(), error));
    }
    const QString versionDir = plan.siteDir + u'/' + plan.version;
    if (!RenameWithoutReplacing(staging.path(), versionDir, &error)) {
        return Failed(QStringLiteral("cannot put %1 in place: %2").arg(versionDir, error));
    }
    staging.setAutoRemove(false);  // it is the version folder now

    const QString manifestPath = plan.siteDir + u'/' + QLatin1String(kManifestName);
    if (!WriteDocumentFile(manifestPath, plan.manifest, &error)) {
        // No manifest names the new folder yet, so no client can be using it: take it away,
        // so that publishing the version again is possible.
        QDir(versionDir).removeRecursively();
        return Failed(QStringLiteral("cannot write %1: %2").arg(manifestPath, error));
    }
    result.ok = true;
    return result;
}
