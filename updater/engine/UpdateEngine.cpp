/*
 * Creates the process's single engine and derives every path from the module directory: the cache
 * directory with conf.ini and the accepted-timestamp file, the updater's own executable, its
 * temporary copy and the key file. The help address starts at a default and sits behind a mutex,
 * since the worker may set it from the manifest while another thread reads it.
 */
#include "updater/engine/UpdateEngine.h"

#include <QMutexLocker>

#include "updater/app/ModulePaths.h"
#include "updater/texts/TextCatalogue.h"

namespace {
const QString kDefaultHelpUrl = QStringLiteral("https://quorvix.org/QuorvixUpdater/README");
}

UpdateEngine& UpdateEngine::Instance() {
    // Never destroyed: a worker still running while the process ends never sees a dead engine.
    static UpdateEngine* const engine = new UpdateEngine(GetModuleDir(), GetModuleName());
    return *engine;
}

UpdateEngine::UpdateEngine(QString moduleDir, QString moduleName)
    : moduleDir_(std::move(moduleDir)),
      moduleName_(std::move(moduleName)),
      helpUrl_(kDefaultHelpUrl) {}

QString UpdateEngine::CacheDir() const {
    // moduleDir_ already ends with '/', so plain concatenation gives the path.
    return moduleDir_ + QStringLiteral("QuorvixUpdaterCache");
}

QString UpdateEngine::CacheFile() const {
    return CacheDir() + QStringLiteral("/conf.ini");
}

QString UpdateEngine::OwnPath() const {
    return moduleDir_ + moduleName_;
}

QString UpdateEngine::TempCopyPath() const {
    return moduleDir_ + GetTempUpdaterName();
}

QString UpdateEngine::TrustedKeyPath() const {
    return moduleDir_ + QStringLiteral("QuorvixUpdater.pub");
}

QString UpdateEngine::AcceptedTimestampFile() const {
    return CacheDir() + QStringLiteral("/manifest-signed-at");
}

QString UpdateEngine::HelpUrl() const {
    QMutexLocker lock(&helpMutex_);
    return helpUrl_;
}

void UpdateEngine::SetHelpUrl(const QString& url) {
    QMutexLocker lock(&helpMutex_);
    helpUrl_ = url;
}

// The mark is appended to the caption, not to the text.
UserMessage EngineError(const QString& text, const QString& captionMark) {
    return UserMessage{GetText(QStringLiteral("TEXT_ERROR_CAPTION")) + captionMark, text};
}
