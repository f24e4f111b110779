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

#include "updater/app/UserMessage.h"

struct RunOutcome {
    bool endsProcess = true;  // false: nothing to end (go on)
    int exitCode = 0;
    QList<UserMessage> messages;  // shown in order, each dismissed, then the process ends
};

// Main (window) thread before showing: curl_global_init and LoadCache. Ends the process with
// TEXT_ERROR_CURL_INIT when libcurl cannot start; a conf.ini that is not JSON gives one message
// (the parser's description, empty caption) with endsProcess false: show it and go on.
RunOutcome PrepareUpdate();

// Main thread, check-only mode: exit 16 when an update exists, 4 when up to date, 0 with the
// TEXT_ERROR_LOADCONF message after a failure (preceded by the run's own messages).
RunOutcome RunCheckOnly(const QString& updateUrl);

// Worker thread body: the whole update run. Always ends the process (success, failure, hand-over
// to the temporary copy); the messages are the run's own, then TEXT_ERROR_LOADCONF on failure.
RunOutcome RunUpdateWorker(const QString& updateUrl);

// Thread-safe read of the engine's help address (the worker may set it from the manifest).
QString CurrentHelpUrl();
