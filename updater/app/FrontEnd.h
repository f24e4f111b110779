#pragma once

#include "updater/app/UserMessage.h"

// What start-up needs of a front end; implemented by the terminal front end and by the window.
class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Shows an error (box with error icon and OK, or caption+text on stderr); returns when
    // dismissed (the terminal returns at once). Callable on the main thread before Run().
    virtual void ShowError(const UserMessage& message) = 0;
    // Runs the window (or terminal) with the update until the process is to end; returns the
    // exit code.
    virtual int Run() = 0;
};
