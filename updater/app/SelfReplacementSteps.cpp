#include "updater/app/SelfReplacementSteps.h"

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

// The old target is deleted (the pauses give the old updater, which is ending, time to let go
// of its executable), then the new one takes its name: the staged file when there is one, a
// fresh copy otherwise.
std::optional<UserMessage> DeleteThenCopy(const QString& copyPath, const QString& staged,
                                          const QString& targetPath) {
    for (int counter = 0; EntryExists(targetPath); ++counter) {
        QString error;
        if (!DeleteEntry(targetPath, &error) && counter > kLastRetryCounter) {
            return UpdateSelfFailure(QStringLiteral(" #1"), targetPath, error);
        }
        Pause(kPauseMilliseconds);
    }
    for (int counter = 0; !EntryExists(targetPath); ++counter) {
        QString error;
        const bool placed =
            (EntryExists(staged) && ::rename(QFile::encodeName(staged).constData(),
                                             QFile::encodeName(targetPath).constData()) == 0) ||
            CopyExecutableExclusive(copyPath, targetPath, &error);
        if (!placed && counter > kLastRetryCounter) {
            return UpdateSelfFailure(QStringLiteral(" #2"), targetPath, error);
        }
        Pause(kPauseMilliseconds);
    }
    return std::nullopt;
}

}  // namespace

std::optional<UserMessage> ReplaceWithCopy(const QString& copyPath, const QString& targetPath) {
    // The new updater is written out beside the old one before the old one goes: a copy that
    // fails (a full disk) then leaves the old updater in place rather than none at all.
    const QFileInfo target(targetPath);
    const QString staged = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral(".quorvix-new");
    ::unlink(QFile::encodeName(staged).constData());
    if (EntryExists(targetPath)) {
        QString error;
        if (!CopyExecutableExclusive(copyPath, staged, &error)) {
            return UpdateSelfFailure(QStringLiteral(" #2"), targetPath, error);
        }
    }
    const std::optional<UserMessage> failure = DeleteThenCopy(copyPath, staged, targetPath);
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
