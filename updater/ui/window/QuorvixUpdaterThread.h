#pragma once

#include <QString>
#include <memory>

class MyUIMainForm;

// The window thread ("UIThread"): the process's main thread running the Qt event loop with
// the updater window. Run() calls the start hook, runs the loop until the window is closed,
// then calls the end hook.
//
// Thread: main thread only; a QApplication must exist. Lifetime: a local object of the window
// front end's Run().
class QuorvixUpdaterThread {
public:
    QuorvixUpdaterThread();
    ~QuorvixUpdaterThread();

    // Start hook, loop, end hook. Returns 0 after the window was closed; in check-only mode, or
    // when a run ends the process, it does not return. When the window is closed while the
    // update worker still runs, the process ends here with 0 without waiting for it.
    int Run();

    const QString& name() const { return threadName; }

private:
    // CRC-32 table, theme resources, the window made, initialised (may end the process),
    // centred and shown.
    void Init();
    // The window deleted (pending posts to it dropped) and the theme released.
    void Cleanup();

    const QString threadName;
    std::unique_ptr<MyUIMainForm> window;
};
