#include "updater/app/SelfReplacementSteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantList>

#include <sys/stat.h>
#include <unistd.h>

#include "updater/app/ExclusiveCopy.h"
#include "updater/app/LastError.h"
#include "updater/app/ModulePaths.h"
#include "updater/app/Pause.h"
#include "updater/app/Processes.h"
#include "updater/texts/TextCatalogue.h"
#include "updater/texts/TextFormat.h"

namespace {

constexpr int kPauseMilliseconds = 1000;
// An attempt that fails while the counter is already above this value is the last one.
constexpr int kLastRetryCounter = 3;

// Any directory entry counts, a dangling symbolic link included: it is in the way as well.
bool EntryExists(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

bool DeleteEntry(const QString& path, QString* errorText) {
    if (::unlink(QFile::encodeName(path).constData()) == 0) {
        return true;
    }
    *errorText = GetLastErrorText();
    return false;
}

UserMessage UpdateSelfFailure(const QString& mark, const QString& path, const QString& error) {
    return UserMessage{
        GetText(QStringLiteral("TEXT_ERROR_CAPTION")) + mark,
        FormatText(GetText(QStringLiteral("TEXT_ERROR_UPDATE_SELF")), QVariantList{path, error})};
}

// The permission bits the new updater gets: those of the file it replaces (an installation
// may keep its updater to its owner), or the copy's own when there is none.
int ReplacedMode(const QString& targetPath) {
    struct stat status {};
    if (::stat(QFile::encodeName(targetPath).constData(), &status) == 0 &&
        S_ISREG(status.st_mode)) {
        return static_cast<int>(status.st_mode & 07777);
    }
    return -1;
}

// The staged new updater takes the old one's name in one rename: at every instant one complete
// updater, old or new, is in place. The pauses give the old updater, which is ending, time to
// let go of its executable.
std::optional<UserMessage> RenameOver(const QString& staged, const QString& targetPath) {
    for (int counter = 0;; ++counter) {
        QString error;
        const bool replaced = ::rename(QFile::encodeName(staged).constData(),
                                       QFile::encodeName(targetPath).constData()) == 0;
        if (!replaced) {
            error = GetLastErrorText();
            if (counter > kLastRetryCounter) {
                return UpdateSelfFailure(QStringLiteral(" #1"), targetPath, error);
            }
        }
        Pause(kPauseMilliseconds);
        if (replaced) {
            return std::nullopt;
        }
    }
}

// No old updater: the copy is put there under its final name at once (never half written).
std::optional<UserMessage> CopyToMissingTarget(const QString& copyPath, const QString& targetPath) {
    for (int counter = 0; !EntryExists(targetPath); ++counter) {
        QString error;
        if (!CopyExecutableExclusive(copyPath, targetPath, &error) && counter > kLastRetryCounter) {
            return UpdateSelfFailure(QStringLiteral(" #2"), targetPath, error);
        }
        Pause(kPauseMilliseconds);
    }
    return std::nullopt;
}

}  // namespace

std::optional<UserMessage> ReplaceWithCopy(const QString& copyPath, const QString& targetPath) {
    if (!EntryExists(targetPath)) {
        return CopyToMissingTarget(copyPath, targetPath);
    }
    // The new updater is written out in full beside the old one first: a copy that fails (a
    // full disk) or a process killed meanwhile leaves the old updater as it was.
    const QFileInfo target(targetPath);
    const QString stagedName =
        QStringLiteral(".") + target.fileName() + QStringLiteral(".quorvix-new");
    const QString staged = target.absolutePath() + QLatin1Char('/') + stagedName;
    // What a copy killed while writing left behind; the run lock keeps any other copy away.
    const QDir directory(target.absolutePath());
    const QString temporaryPrefix = stagedName + QLatin1Char('.');
    for (const QString& entry : directory.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // The staged name itself, or the staged name with the six characters of mkostemp.
        if (entry == stagedName ||
            (entry.startsWith(temporaryPrefix) && entry.size() == temporaryPrefix.size() + 6)) {
            ::unlink(QFile::encodeName(directory.filePath(entry)).constData());
        }
    }
    QString error;
    if (!CopyExecutableExclusive(copyPath, staged, &error, ReplacedMode(targetPath))) {
        return UpdateSelfFailure(QStringLiteral(" #2"), targetPath, error);
    }
    const std::optional<UserMessage> failure = RenameOver(staged, targetPath);
    ::unlink(QFile::encodeName(staged).constData());
    return failure;
}

std::optional<UserMessage> RemoveLeftoverCopy(const QString& copyPath) {
    for (int counter = 0; EntryExists(copyPath); ++counter) {
        if (counter > kLastRetryCounter) {
            // Only processes started from this very file: another application's copy of the
            // same name is not ours to end.
            KillProcessesByName(copyPath);
            QString error;
            if (!DeleteEntry(copyPath, &error)) {
                return UpdateSelfFailure(QStringLiteral(" #2"), copyPath, error);
            }
        }
        Pause(kPauseMilliseconds);
    }
    return std::nullopt;
}

bool IsReplaceableName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0')) &&
           name != GetTempUpdaterName();
}
