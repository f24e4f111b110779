#pragma once
// QuorvixUpdaterChecker verify: checks a live site the way the updater reads it.
//
//   QuorvixUpdaterChecker verify https://example.com/app/manifest.json [--key QuorvixUpdater.pub]
//
// Fetches the manifest and its file list with the updater's transfers and reading rules, then
// every listed file from the mirror, and compares each with its entry (CRC-32, and the sha256
// when the entry has one). One line per failing file on standard output, then a summary; a
// progress line on standard error when it is a terminal.
//
// Exit codes: 0 everything matches, 1 anything failed, 2 wrong usage (reason and usage on
// standard error). Main thread; needs no display.

#include <QStringList>

// arguments[0] is the program, arguments[1] "verify".
int RunVerifyCommand(const QStringList& arguments);
