#pragma once
// The terminal front end: runs the update with the same engine and exit codes as the window,
// showing texts and progress on the terminal and errors on standard error without waiting.
// Beyond the window it prints the check-only verdict on standard output and a program the run
// could not start on standard error (OutcomeLines.h).
//
//   ConsoleFrontEnd frontEnd;
//   return RunUpdater(QCoreApplication::arguments(), frontEnd);   // main thread

#include "updater/app/FrontEnd.h"

class ConsoleFrontEnd : public FrontEnd {
public:
    void ShowError(const UserMessage& message) override;
    // Main thread. Ends the process itself once the run has an outcome; returns only when the
    // event loop ends without one.
    int Run() override;
};
