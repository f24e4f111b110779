/*
 * Prints scan errors and warnings on standard error with the program's prefix, in the local 8-bit
 * encoding. ReportScanProblems prints one line per problem and decides from their kinds whether
 * the list is complete. WarnUnreadableFiles names at most kMaxListedWarnings empty-hash rows and
 * sums up the rest.
 */
#include "builder/core/ScanReport.h"

#include <cstdio>

namespace {
constexpr int kMaxListedWarnings = 20;
}  // namespace

void PrintCheckerError(const QString& text) {
    std::fprintf(stderr, "QuorvixUpdaterChecker: %s\n", text.toLocal8Bit().constData());
}

void PrintCheckerWarning(const QString& text) {
    PrintCheckerError(QStringLiteral("warning: ") + text);
}

bool ReportScanProblems(const ScanResult& result) {
    bool leftOut = false;
    for (const ScanProblem& problem : result.problems) {
        // An empty name is the scan root itself, printed as ".".
        const QString name = problem.name.isEmpty() ? QStringLiteral(".") : problem.name;
        switch (problem.kind) {
            case ScanProblem::Kind::UndecodableName:
                PrintCheckerError(QStringLiteral("file name is not valid UTF-8: %1").arg(name));
                leftOut = true;
                break;
            case ScanProblem::Kind::UnreadableDirectory:
                PrintCheckerError(QStringLiteral("cannot open the directory %1").arg(name));
                leftOut = true;
                break;
            case ScanProblem::Kind::DirectoryLinkCycle:
                // Only a warning: it does not set leftOut, because the files are still listed once
                // under the directory the link points back to.
                PrintCheckerWarning(
                    QStringLiteral("%1 links back to a directory above it; not entered").arg(name));
                break;
        }
    }
    return !leftOut;
}

void WarnUnreadableFiles(const std::vector<FileEntry>& rows) {
    int count = 0;
    for (const FileEntry& row : rows) {
        if (!row.hash.isEmpty()) {
            continue;
        }
        // count keeps rising past the limit so that the summary can give the remainder: 25
        // unreadable files print 20 names, then "5 more files cannot be read".
        if (++count <= kMaxListedWarnings) {
            PrintCheckerWarning(
                QStringLiteral("cannot read %1; it is listed with an empty hash").arg(row.name));
        }
    }
    if (count > kMaxListedWarnings) {
        PrintCheckerWarning(
            QStringLiteral("%1 more files cannot be read").arg(count - kMaxListedWarnings));
    }
}
