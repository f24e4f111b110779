// DownloadAll and FinishUpdate: fetch, check and put every planned file in place, then record
// the version and start the application (or hand over to the updater's temporary copy).
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "shared/Crc32.h"
#include "updater/app/ModulePaths.h"
#include "updater/app/PathDirectories.h"
#include "updater/app/Pause.h"
#include "updater/app/Processes.h"
#include "updater/app/UpdaterState.h"
#include "updater/engine/DownloadPlan.h"
#include "updater/engine/FileReplace.h"
#include "updater/engine/Transfers.h"
#include "updater/engine/UpdateEngine.h"
#include "updater/texts/TextCatalogue.h"
#include "updater/texts/TextFormat.h"

namespace {

constexpr int kStalledResult = 28;  // CURLE_OPERATION_TIMEDOUT: worth one more attempt
constexpr int kAfterInstallPauseMs = 500;
constexpr int kBeforeLaunchPauseMs = 1000;

QString Text(const char* id) {
    return GetText(QString::fromLatin1(id));
}

// The main program as a path: relative names are taken in the current directory, never
// looked up in PATH.
QString MainProgramPath(const QString& mainProgram) {
    if (mainProgram.isEmpty()) {
        return QString();
    }
    return QDir::cleanPath(QDir(GetCurrentDir()).absoluteFilePath(mainProgram));
}

// CreatePathDirectories splits on '\' too; a '\' left in a destination belongs to the name of
// the current directory (the list's names were split already), so only the part below it is
// handed over, relative to the process's current directory.
bool CreateDestinationDirectories(const QString& destination) {
    const QString base = GetCurrentDir() + QLatin1Char('/');
    return CreatePathDirectories(destination.startsWith(base) ? destination.mid(base.size())
                                                              : destination);
}

// What a finished download turned out to hold, for the checks the item asks for.
struct ReceivedHashes {
    QString crc;     // hash text, when the item expects one
    QString sha256;  // lower-case hex, when the item expects one
};

// DownloadToFile, with the hashes of the received file that the item expects. They are taken
// while the file is written, so no file is read a second time.
int Download(const DownloadItem& item, ReceivedHashes& hashes) {
    hashes = ReceivedHashes{};
    if (item.expectedHash.isEmpty() && item.expectedSha256.isEmpty()) {
        return DownloadToFile(item.url, item.tempPath, true);
    }
    ContentDigests digests;
    digests.withSha256 = !item.expectedSha256.isEmpty();
    const int result = DownloadToFile(item.url, item.tempPath, true, &digests);
    if (result == 0) {
        hashes.crc = FormatHashText(digests.crc);
        hashes.sha256 = digests.sha256;
    }
    return result;
}

// Whether the received content is what the list names: its hash text and, when given, SHA-256.
bool MatchesItem(const DownloadItem& item, const ReceivedHashes& hashes) {
    return (item.expectedHash.isEmpty() || hashes.crc == item.expectedHash) &&
           (item.expectedSha256.isEmpty() || hashes.sha256 == item.expectedSha256);
}

}  // namespace

void UpdateEngine::DownloadAll(RunOutcome& outcome) {
    UpdaterState& state = UpdaterState::Instance();
    state.phase.exchange(2);
    if (downloads.isEmpty()) {
        state.phase.exchange(1);
        FinishUpdate(outcome);
        return;
    }
    const QString ownPath = OwnPath();
    const QString mainPath = MainProgramPath(mainProgram);
    const int total = static_cast<int>(downloads.size());
    int installed = 0;
    for (const DownloadItem& item : downloads) {
        ReceivedHashes received;
        int result = Download(item, received);
        if (result == kStalledResult) {
            result = Download(item, received);
        }
        if (result == 0 && !MatchesItem(item, received)) {
            result = kHashMismatchResult;
            // Content nobody published (an inflated archive may be huge) leaves the cache now.
            QFile::remove(item.tempPath);
        }
        if (result != 0) {
            state.phase.exchange(1);
            outcome.exitCode = 0;
            outcome.messages.append(
                EngineError(FormatText(Text("TEXT_ERROR_DOWNLOAD"), {item.name, result}),
                            QStringLiteral(" #2")));
            return;
        }
        ++installed;
        state.PostFileCounts(installed, total);
        state.doneFiles.fetch_add(1);

        QString destination = item.targetPath;
        bool executable = destination == mainPath;
        if (destination == ownPath) {
            destination = TempCopyPath();
            executable = true;
            QFile::remove(destination);
        }
        // Most targets' directories exist: one test instead of one per level of the path.
        const bool directoryExists = QFileInfo(QFileInfo(destination).absolutePath()).isDir();
        if (!directoryExists && !CreateDestinationDirectories(destination)) {
            state.phase.exchange(1);
            outcome.exitCode = 1;
            outcome.messages.append(EngineError(FormatText(
                Text("TEXT_STATE_PERMISSION_DENIED") + QStringLiteral(" #3"), {destination})));
            return;
        }
        const ReplaceResult replaced = ReplaceFile(item.tempPath, destination, executable);
        if (replaced.kind != ReplaceResult::Replaced) {
            state.phase.exchange(1);
            outcome.exitCode = 1;
            outcome.messages.append(EngineError(
                FormatText(Text("TEXT_ERROR_REPLACE_FILE"), {destination, replaced.errorText}),
                replaced.kind == ReplaceResult::AttemptsRanOut ? QStringLiteral(" #2")
                                                               : QString()));
            return;
        }
        Pause(kAfterInstallPauseMs);
    }
    state.phase.exchange(1);
    FinishUpdate(outcome);
}

void UpdateEngine::FinishUpdate(RunOutcome& outcome) {
    UpdaterState::Instance().PostStateText(Text("TEXT_STATE_UPDATE_SUCCESS"));
    outcome.endsProcess = true;
    outcome.exitCode = 0;
    const QString tempCopy = TempCopyPath();
    // The exit code stays 0 when the start fails; a front end may still tell why.
    const auto noteFailure = [&outcome](const LaunchResult& launched) {
        if (!launched.started) {
            outcome.launchFailed = LaunchFailure{launched.program, launched.errorText};
        }
    };
    if (QFile::exists(tempCopy)) {
        // The new updater records the version at the end of its own run.
        noteFailure(LaunchProcess(
            tempCopy, ProgramArguments() + QStringList{QStringLiteral("-replace"), moduleName_}));
        return;
    }
    installedVersion = latestVersion;
    SaveCache();
    Pause(kBeforeLaunchPauseMs);
    const QString mainPath = MainProgramPath(mainProgram);
    if (!mainPath.isEmpty()) {
        noteFailure(LaunchProcess(mainPath, QStringList()));
    }
}
