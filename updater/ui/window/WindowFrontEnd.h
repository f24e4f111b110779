#pragma once

#include "updater/app/FrontEnd.h"

// The window front end: message boxes and the updater window. A QApplication must exist before
// any call; main thread only.
class WindowFrontEnd : public FrontEnd {
public:
    // An owner-less error box (error icon, OK); returns when it is dismissed.
    void ShowError(const UserMessage& message) override;
    // Runs the window thread until the window is closed (see QuorvixUpdaterThread::Run).
    int Run() override;
};
