/*
 * Holds the parsed command line and forwards the worker's progress through a StateRelay whose
 * signals the view receives.
 */
#include "updater/app/UpdaterState.h"

#include "updater/app/StateRelay.h"

UpdaterState& UpdaterState::Instance() {
    // Leaked on purpose: the worker may still post while the process ends.
    static UpdaterState* const instance = new UpdaterState;
    return *instance;
}

// The relay has no parent object and is never deleted, like the instance itself.
UpdaterState::UpdaterState() : relay_(new StateRelay) {}

bool UpdaterState::ParseCommandLine(const QStringList& arguments) {
    // Each parse starts from defaults, so values from an earlier call never remain.
    checkOnly = false;
    updateUrl.clear();
    replaceTarget.clear();
    // A switch that is the last argument gets an empty value.
    auto valueAt = [&arguments](qsizetype index) {
        return index < arguments.size() ? arguments[index] : QString();
    };
    // Index 0 is the program name.
    qsizetype index = 1;
    while (index < arguments.size()) {
        const QString& argument = arguments[index];
        if (argument == QLatin1String("-u")) {
            updateUrl = valueAt(index + 1);
            // The following argument is always taken as the value, even when it looks like a
            // switch: "-u --check-updates" sets updateUrl to "--check-updates". A repeated switch
            // keeps its last value.
            index += 2;
        } else if (argument == QLatin1String("-replace")) {
            replaceTarget = valueAt(index + 1);
            index += 2;
        } else if (argument == QLatin1String("--check-updates")) {
            checkOnly = true;
            index += 1;
        } else {
            index += 1;
        }
    }
    // Only a non-empty update URL makes the command line usable; unknown arguments are ignored.
    return !updateUrl.isEmpty();
}

void UpdaterState::PostStateText(QString text) {
    emit relay_->StateText(text);
}

void UpdaterState::PostTitleText(QString text) {
    emit relay_->TitleText(text);
}

void UpdaterState::PostFileCounts(int done, int total) {
    emit relay_->FileCounts(done, total);
}

StateRelay* UpdaterState::mainForm() {
    return relay_;
}
