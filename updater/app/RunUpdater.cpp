#include "updater/app/RunUpdater.h"

#include <QFile>
#include <QFileInfo>
#include <QVariantList>

#include <sys/stat.h>

#include "updater/app/ModulePaths.h"
#include "updater/app/SelfReplacement.h"
#include "updater/app/UpdaterState.h"
#include "updater/texts/TextCatalogue.h"
#include "updater/texts/TextFormat.h"

namespace {

QString ErrorCaption() {
    return GetText(QStringLiteral("TEXT_ERROR_CAPTION"));
}

// Only this one level is made; a file of that name counts as present.
bool EnsureCacheDirectory(const QString& path) {
    return QFileInfo::exists(path) || ::mkdir(QFile::encodeName(path).constData(), 0777) == 0;
}

}  // namespace

int RunUpdater(const QStringList& arguments, FrontEnd& frontEnd) {
    UpdaterState& state = UpdaterState::Instance();
    if (!state.ParseCommandLine(arguments)) {
        frontEnd.ShowError(
            UserMessage{ErrorCaption(), GetText(QStringLiteral("TEXT_ERROR_PARSE_COMMANDLINE"))});
        return 0;
    }
    if (GetModuleName() == GetTempUpdaterName()) {
        if (!state.replaceTarget.isEmpty()) {
            return RunCopyReplacement(frontEnd);
        }
    } else if (std::optional<UserMessage> failure = CleanUpTemporaryCopy()) {
        frontEnd.ShowError(*failure);
        return 0;
    }
    const QString cacheDirectory = GetModuleDir() + QStringLiteral("QuorvixUpdaterCache");
    if (!EnsureCacheDirectory(cacheDirectory)) {
        frontEnd.ShowError(UserMessage{
            ErrorCaption(), FormatText(GetText(QStringLiteral("TEXT_STATE_PERMISSION_DENIED")),
                                       QVariantList{cacheDirectory})});
        return 0;
    }
    return frontEnd.Run();
}
