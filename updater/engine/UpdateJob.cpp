/*
 * Turns the engine's run into outcomes the front ends act on: PrepareUpdate sets up the CRC table,
 * libcurl and the cache, and the run functions turn RunUpdate's true or false into an exit
 * decision. The overloads without an engine use the process's instance.
 */
#include "updater/engine/UpdateJob.h"

#include <curl/curl.h>

#include "shared/Crc32.h"
#include "updater/engine/UpdateEngine.h"
#include "updater/texts/TextCatalogue.h"

namespace {

// Exit codes of the check-only mode (a Linux exit status keeps 8 bits).
constexpr int kUpdateExists = 16;
constexpr int kUpToDate = 4;

// Taken by value so the run's own messages stay first and LOADCONF comes last; endsProcess and
// exitCode are overwritten whatever the run set.
RunOutcome FailedRun(RunOutcome outcome) {
    outcome.endsProcess = true;
    outcome.exitCode = 0;
    outcome.messages.append(EngineError(GetText(QStringLiteral("TEXT_ERROR_LOADCONF"))));
    return outcome;
}

}  // namespace

RunOutcome PrepareUpdate() {
    InitCrc32Table();
    RunOutcome outcome;
    // On failure endsProcess keeps its default true with exit code 0, and the cache is not loaded.
    if (curl_global_init(CURL_GLOBAL_ALL) != 0) {
        outcome.messages.append(EngineError(GetText(QStringLiteral("TEXT_ERROR_CURL_INIT"))));
        return outcome;
    }
    outcome.endsProcess = false;
    if (std::optional<UserMessage> note = UpdateEngine::Instance().LoadCache()) {
        outcome.messages.append(*note);
    }
    return outcome;
}

RunOutcome RunCheckOnly(UpdateEngine& engine, const QString& updateUrl) {
    RunOutcome outcome;
    if (!engine.RunUpdate(updateUrl, true, outcome)) {
        return FailedRun(outcome);
    }
    outcome.endsProcess = true;
    // A manifest "1.2" against an empty installed version gives 16; any difference counts, even an
    // older manifest version.
    outcome.exitCode = engine.latestVersion != engine.installedVersion ? kUpdateExists : kUpToDate;
    outcome.checked = CheckedVersions{engine.latestVersion, engine.installedVersion};
    return outcome;
}

RunOutcome RunUpdateWorker(UpdateEngine& engine, const QString& updateUrl) {
    RunOutcome outcome;
    if (!engine.RunUpdate(updateUrl, false, outcome)) {
        return FailedRun(outcome);
    }
    return outcome;
}

RunOutcome RunCheckOnly(const QString& updateUrl) {
    return RunCheckOnly(UpdateEngine::Instance(), updateUrl);
}

RunOutcome RunUpdateWorker(const QString& updateUrl) {
    return RunUpdateWorker(UpdateEngine::Instance(), updateUrl);
}

QString CurrentHelpUrl() {
    return UpdateEngine::Instance().HelpUrl();
}
