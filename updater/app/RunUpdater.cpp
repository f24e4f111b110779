#include "updater/app/RunUpdater.h"

#include <QFile>
#include <QFileInfo>
#include <QVariantList>

#include <sys/stat.h>

#include "updater/app/ModulePaths.h"
#include "updater/app/RunLock.h"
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

// Held until the process ends; the kernel drops it with the process however that ends.
RunLock& ProcessRunLock() {
    static RunLock* const lock = new RunLock;
    return *lock;
}

// What a start may do under the one-run-per-directory rule.
enum class Admission {
    Run,                 // holds the lock (or none can be taken here): the whole start-up
    RunWithoutCleanUp,   // a check-only start beside a running update: the copy is not ours
    AnotherRunIsAtWork,  // end with the message
};

// The copy and the new updater of a hand-over wait for the updater before them, which holds
// the lock until it has ended; any other start finds a running update and ends. A check-only
// run changes no file of the application, so it never waits.
Admission Admit(const UpdaterState& state, bool isCopy) {
    RunLock& lock = ProcessRunLock();
    const QString directory = GetModuleDir();
    if (isCopy || !state.replaceTarget.isEmpty()) {
        lock.Wait(directory);
        return Admission::Run;
    }
    if (lock.TryLock(directory) != RunLock::Result::Busy) {
        return Admission::Run;
    }
    return state.checkOnly ? Admission::RunWithoutCleanUp : Admission::AnotherRunIsAtWork;
}

}  // namespace

int RunUpdater(const QStringList& arguments, FrontEnd& frontEnd) {
    UpdaterState& state = UpdaterState::Instance();
    if (!state.ParseCommandLine(arguments)) {
        frontEnd.ShowError(
            UserMessage{ErrorCaption(), GetText(QStringLiteral("TEXT_ERROR_PARSE_COMMANDLINE"))});
        return 0;
    }
    const bool isTempName = GetModuleName() == GetTempUpdaterName();
    const bool isCopy = isTempName && !state.replaceTarget.isEmpty();
    const Admission admission = Admit(state, isCopy);
    if (admission == Admission::AnotherRunIsAtWork) {
        frontEnd.ShowError(
            UserMessage{ErrorCaption(), GetText(QStringLiteral("TEXT_ERROR_ALREADY_RUNNING"))});
        return 0;
    }
    if (isCopy) {
        return RunCopyReplacement(frontEnd);
    }
    if (!isTempName && admission == Admission::Run) {
        if (std::optional<UserMessage> failure = CleanUpTemporaryCopy()) {
            frontEnd.ShowError(*failure);
            return 0;
        }
    }
    if (state.checkOnly) {
        ProcessRunLock().Release();  // the check only reads: an update may start meanwhile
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
