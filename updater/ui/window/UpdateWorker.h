#pragma once

#include <QString>
#include <QThread>

#include "updater/engine/UpdateJob.h"

// The update worker thread: runs the engine's whole update run (RunUpdateWorker) once and
// reports its outcome through RunEnded, emitted from the worker thread; connect it queued to
// the window. It never touches a widget.
//
// Ownership: the window makes it without a parent (the worker belongs to the process, not to
// the window) and has it deleted once it has finished. Nobody waits for it: closing the window
// ends the process wherever it stands.
class UpdateWorker : public QThread {
    Q_OBJECT

public:
    explicit UpdateWorker(QString updateUrl);

    // Starts the thread; counts as running from here on.
    void Begin();

    // True while any worker's run has not come back. Any thread.
    static bool AnyRunning();

signals:
    void RunEnded(const RunOutcome& outcome);

protected:
    void run() override;

private:
    const QString updateUrl;
};
