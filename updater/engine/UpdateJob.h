#pragma once
// What a front end (window or terminal) calls to run an update.
//
// The engine never ends the process: each call returns a RunOutcome that says whether the process
// is to end, with which exit code, and which messages to show first (in order, each dismissed
// before the next). Usage on the front end's side:
//
//   RunOutcome prepared = PrepareUpdate();          // main thread, before anything is shown
//   if (prepared.endsProcess) { show(prepared.messages); exit(prepared.exitCode); }
//   if (state.checkOnly) { RunOutcome o = RunCheckOnly(state.updateUrl); show; exit; }
//   // otherwise on a worker thread:
//   RunOutcome o = RunUpdateWorker(state.updateUrl); if (o.endsProcess) { show; exit; }

#include <QList>
#include <QString>
#include <optional>

#include "updater/app/UserMessage.h"

// The two versions a successful check compared (exact, case-sensitive).
struct CheckedVersions {
    QString latest;     // named by the manifest
    QString installed;  // recorded in conf.ini; empty when nothing is recorded yet
};

// A program the run tried to start (the main program, or the updater's temporary copy) that
// could not be executed.
struct LaunchFailure {
    QString program;  // absolute path
    QString reason;   // the system's text
};

struct RunOutcome {
    bool endsProcess = true;  // false: nothing to end (go on)
    int exitCode = 0;
    QList<UserMessage> messages;  // shown in order, each dismissed, then the process ends
    std::optional<CheckedVersions> checked;     // check-only mode, after a successful check
    std::optional<LaunchFailure> launchFailed;  // the run ended by starting a program, in vain
};

// Main (window) thread before showing: curl_global_init and LoadCache. Ends the process with
// TEXT_ERROR_CURL_INIT when libcurl cannot start; a conf.ini that is not JSON gives one message
// (the parser's description, empty caption) with endsProcess false: show it and go on.
RunOutcome PrepareUpdate();

// Main thread, check-only mode: exit 16 when an update exists, 4 when up to date (both with
// `checked` set), 0 with the TEXT_ERROR_LOADCONF message after a failure (preceded by the run's
// own messages).
RunOutcome RunCheckOnly(const QString& updateUrl);

// Worker thread body: the whole update run. Always ends the process (success, failure, hand-over
// to the temporary copy); the messages are the run's own, then TEXT_ERROR_LOADCONF on failure.
// `launchFailed` tells a front end that wants to know that the program started at the end (main
// or the temporary copy) could not be executed; the exit code is 0 all the same.
RunOutcome RunUpdateWorker(const QString& updateUrl);

// Thread-safe read of the engine's help address (the worker may set it from the manifest).
QString CurrentHelpUrl();
