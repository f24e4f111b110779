#pragma once
// What the command line says about a scan on standard error, shared by every command that
// scans a release. Main thread.

#include "builder/core/ScanFolder.h"
#include "shared/FileEntry.h"

#include <QString>

#include <vector>

// "QuorvixUpdaterChecker: TEXT" and "QuorvixUpdaterChecker: warning: TEXT" on standard error.
void PrintCheckerError(const QString& text);
void PrintCheckerWarning(const QString& text);

// Reports every problem of the scan. False when the problems left files out of the list (a
// name that is not UTF-8, a directory that cannot be opened): a pipeline must not publish a
// list that silently lacks files. A directory link back up the tree is only a warning.
bool ReportScanProblems(const ScanResult& result);

// Warns about the files listed with an empty hash (the first few by name, then a count).
void WarnUnreadableFiles(const std::vector<FileEntry>& rows);
