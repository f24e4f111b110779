/*
 * Drives a terminal run. The preparation and check-only paths print their messages and end the
 * process directly. A full update runs on a worker thread and reports to a TerminalView on the
 * main thread, through queued signals and a 100 ms polling timer. The process ends from
 * TerminalView::Finish; the event loop returns only if that never runs.
 */
#include "updater/ui/console/ConsoleFrontEnd.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "updater/app/ProcessEnd.h"
#include "updater/app/StateRelay.h"
#include "updater/app/TerminalMessages.h"
#include "updater/app/UpdaterState.h"
#include "updater/engine/UpdateJob.h"
#include "updater/ui/console/OutcomeLines.h"
#include "updater/ui/console/TerminalView.h"

namespace {
constexpr int kRefreshIntervalMs = 100;
}

void ConsoleFrontEnd::ShowError(const UserMessage& message) {
    PrintErrorToStderr(message);
}

int ConsoleFrontEnd::Run() {
    const RunOutcome prepared = PrepareUpdate();
    PrintMessages(prepared.messages);
    if (prepared.endsProcess) {
        EndProcessNow(prepared.exitCode);
    }
    UpdaterState& state = UpdaterState::Instance();
    if (state.checkOnly) {
        const RunOutcome checked = RunCheckOnly(state.updateUrl);
        PrintMessages(checked.messages);
        if (checked.checked) {
            // Scripts read the verdict here as well as from the exit code.
            const QByteArray line = CheckVerdictLine(*checked.checked).toUtf8() + '\n';
            std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
        }
        EndProcessNow(checked.exitCode);
    }

    std::unique_ptr<QCoreApplication> ownApplication;
    // argc and argv are static because QCoreApplication keeps references to them for its whole
    // life, which here lasts until the process ends.
    static int argc = 1;
    static char name[] = "QuorvixUpdater";
    static char* argv[] = {name, nullptr};
    // An application object the caller already created is reused; one is made here only when none
    // exists.
    if (QCoreApplication::instance() == nullptr) {
        ownApplication = std::make_unique<QCoreApplication>(argc, argv);
    }

    TerminalView view(::isatty(STDERR_FILENO) == 1);
    StateRelay* relay = state.mainForm();
    // The connections are queued because the relay's signals are emitted on the worker thread,
    // while the view must only be touched on the main thread.
    QObject::connect(relay, &StateRelay::StateText, &view, &TerminalView::ShowStateText,
                     Qt::QueuedConnection);
    QObject::connect(relay, &StateRelay::TitleText, &view, &TerminalView::ShowTitleText,
                     Qt::QueuedConnection);
    QObject::connect(relay, &StateRelay::FileCounts, &view, &TerminalView::ShowFileCounts,
                     Qt::QueuedConnection);
    QTimer refresh;
    refresh.setInterval(kRefreshIntervalMs);
    QObject::connect(&refresh, &QTimer::timeout, &view, &TerminalView::RefreshProgress);
    refresh.start();

    // The URL is copied before the thread starts, so the worker gets its own value instead of
    // reading the shared state.
    const QString updateUrl = state.updateUrl;
    // The worker captures the view by reference. That holds because the view stays on this frame
    // while exec() runs, and Finish ends the process before exec() would return.
    QThread* worker = QThread::create([&view, updateUrl] {
        const RunOutcome outcome = RunUpdateWorker(updateUrl);
        // Queued after every text the run posted, so the terminal shows them first.
        QMetaObject::invokeMethod(
            &view, [&view, outcome] { view.Finish(outcome); }, Qt::QueuedConnection);
    });
    worker->start();
    return QCoreApplication::exec();
}
