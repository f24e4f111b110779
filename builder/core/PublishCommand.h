#pragma once
// QuorvixUpdaterChecker publish: one step from a release folder to a site ready to upload.
//
//   QuorvixUpdaterChecker publish RELEASE_DIR --version 2.1 --base-url https://example.com/app
//       --main start.sh [--title TEXT] [--help-url URL] [--sha256] -o SITE_DIR
//
// Scans RELEASE_DIR as "scan" does, writes SITE_DIR/VERSION/files.json (the same bytes "scan"
// writes), SITE_DIR/VERSION/files/... (the release's files, hard-linked where possible) and
// then SITE_DIR/manifest.json (see PublishSite.h for the order). Refusals write nothing.
//
// Exit codes: 0 published, 1 refused or failed (message on standard error), 2 wrong usage (the
// reason on standard error; the caller adds the usage text). Main thread, QtCore only.

#include <QStringList>

// arguments[0] is the program, arguments[1] "publish".
int RunPublishCommand(const QStringList& arguments);
