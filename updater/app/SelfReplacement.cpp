/*
 * Ties the self-replacement steps to the running process: paths come from GetModuleDir and
 * GetModuleName, and the target name from UpdaterState.
 */
#include "updater/app/SelfReplacement.h"

#include "updater/app/ModulePaths.h"
#include "updater/app/Processes.h"
#include "updater/app/SelfReplacementSteps.h"
#include "updater/app/UpdaterState.h"
#include "updater/texts/TextCatalogue.h"

int RunCopyReplacement(FrontEnd& frontEnd) {
    const QString& name = UpdaterState::Instance().replaceTarget;
    // Rejecting the name before any path is built keeps the work inside the updater's directory.
    if (!IsReplaceableName(name)) {
        frontEnd.ShowError(UserMessage{GetText(QStringLiteral("TEXT_ERROR_CAPTION")),
                                       GetText(QStringLiteral("TEXT_ERROR_PARSE_COMMANDLINE"))});
        return 0;
    }
    const QString directory = GetModuleDir();
    const QString target = directory + name;
    // The source is the running copy's own executable file.
    if (std::optional<UserMessage> failure = ReplaceWithCopy(directory + GetModuleName(), target)) {
        frontEnd.ShowError(*failure);
        return 0;
    }
    // The result of the start is not examined: the copy's work is done either way.
    LaunchProcess(target, ProgramArguments());
    return 0;
}

std::optional<UserMessage> CleanUpTemporaryCopy() {
    return RemoveLeftoverCopy(GetModuleDir() + GetTempUpdaterName());
}

QStringList HandOverArguments() {
    // Arguments "-u", "x" in a module named "A" become "-u", "x", "-replace", "A".
    return ProgramArguments() << QStringLiteral("-replace") << GetModuleName();
}
