#include "updater/ui/window/UpdateWorker.h"

#include <atomic>

namespace {
std::atomic<int> runningWorkers{0};
}

UpdateWorker::UpdateWorker(QString updateUrl) : updateUrl(std::move(updateUrl)) {
    setObjectName(QStringLiteral("UpdateWorker"));
}

bool UpdateWorker::AnyRunning() {
    return runningWorkers.load() > 0;
}

void UpdateWorker::Begin() {
    // Counted before the thread exists, so a window closed right after the start still sees a
    // worker that must not be waited for.
    ++runningWorkers;
    start();
}

void UpdateWorker::run() {
    const RunOutcome outcome = RunUpdateWorker(updateUrl);
    emit RunEnded(outcome);
    --runningWorkers;
}
