#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>

#include "updater/app/StateRelay.h"

// The updater's application-state record, one per process.
//
// checkOnly, updateUrl and replaceTarget are written by ParseCommandLine on the main thread
// before any other thread exists and are read-only afterwards. The atomic counters are the only
// fields that change while other threads run. The record is never destroyed, so a worker that
// is still running while the process ends never touches a dead object.
class UpdaterState {
public:
    static UpdaterState& Instance();  // thread-safe, created on first use

    std::atomic<double> downloadSpeed{0.0};
    std::atomic<double> filePercent{0.0};
    std::atomic<int32_t> phase{1};
    std::atomic<int32_t> totalFiles{0};
    std::atomic<int32_t> doneFiles{0};
    bool checkOnly = false;
    QString updateUrl;
    QString replaceTarget;

    // Reads "-u URL", "-replace NAME" and "--check-updates"; other arguments are skipped.
    // arguments[0] is the program. Starts from empty values, so a second call does not keep
    // the first call's values. True when an update address was given.
    bool ParseCommandLine(const QStringList& arguments);

    // Posting to the view: emits the relay's signal. A view connects with Qt::QueuedConnection
    // (its own thread), so a post with no view, or after the view is gone, does nothing.
    // Callable from any thread.
    void PostStateText(QString text);
    void PostTitleText(QString text);
    void PostFileCounts(int done, int total);
    StateRelay* mainForm();  // the relay through which posts reach the view; never null

    UpdaterState(const UpdaterState&) = delete;
    UpdaterState& operator=(const UpdaterState&) = delete;

private:
    UpdaterState();
    StateRelay* relay_;
};
