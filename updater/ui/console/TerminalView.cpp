/*
 * Turns the run's signals and the polled UpdaterState counters into terminal output.
 * progressShown_ tracks whether a redrawn progress line is open on standard error. Every line
 * written to standard output first closes that line with a line break, so the two streams never
 * share a line on screen.
 */
#include "updater/ui/console/TerminalView.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "updater/app/ProcessEnd.h"
#include "updater/app/TerminalMessages.h"
#include "updater/app/UpdaterState.h"
#include "updater/texts/TextCatalogue.h"
#include "updater/texts/TextFormat.h"
#include "updater/ui/console/OutcomeLines.h"
#include "updater/ui/console/TerminalProgressLine.h"

TerminalView::TerminalView(bool redrawInPlace, QObject* parent)
    : QObject(parent), redrawInPlace_(redrawInPlace) {}

void TerminalView::WriteLine(const QString& text) {
    EndProgressLine();
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

void TerminalView::EndProgressLine() {
    if (progressShown_) {
        std::fputs("\n", stderr);
        std::fflush(stderr);
        progressShown_ = false;
    }
}

void TerminalView::ShowStateText(const QString& text) {
    WriteLine(text);
}

void TerminalView::ShowTitleText(const QString& text) {
    WriteLine(QStringLiteral("== ") + text + QStringLiteral(" =="));
}

// Stores done but prints only when the total changes, so the count line appears once per new
// total. Later counts reach the screen through the progress line.
void TerminalView::ShowFileCounts(int done, int total) {
    done_ = done;
    if (total != total_) {
        total_ = total;
        WriteLine(FormatText(GetText(QStringLiteral("TEXT_TOTAL_FILES")), {done, total}));
    }
}

void TerminalView::RefreshProgress() {
    UpdaterState& state = UpdaterState::Instance();
    // Progress is drawn only in phase 2, the download phase.
    if (state.phase.load() != 2) {
        return;
    }
    const double percent = state.filePercent.load();
    const int done = state.doneFiles.load();
    const int total = state.totalFiles.load();
    const QByteArray line =
        TerminalProgressLine(percent, state.downloadSpeed.load(), done, total).toUtf8();
    if (redrawInPlace_) {
        // Skipping an unchanged line avoids rewriting the terminal ten times a second for nothing.
        if (progressShown_ && line == lastLine_) {
            return;
        }
        lastLine_ = line;
        // "\r" returns to the start of the line, and "\x1b[K" erases whatever a longer previous
        // line left to the right.
        std::fprintf(stderr, "\r%s\x1b[K", line.constData());
        progressShown_ = true;
    } else {
        // A log gets a line per file and per tenth of a file, not one every 100 ms.
        const int tenth = std::isfinite(percent) ? static_cast<int>(percent / 10.0) : 0;
        if (done == lastDone_ && tenth == lastTenth_) {
            return;
        }
        lastDone_ = done;
        lastTenth_ = tenth;
        std::fprintf(stderr, "%s\n", line.constData());
    }
    std::fflush(stderr);
}

void TerminalView::Finish(const RunOutcome& outcome) {
    // A last refresh draws the final progress, then EndProgressLine makes sure the messages start
    // on a fresh line.
    RefreshProgress();
    EndProgressLine();
    PrintMessages(outcome.messages);
    if (outcome.launchFailed) {
        const QByteArray line = LaunchFailureLine(*outcome.launchFailed).toUtf8() + '\n';
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    }
    EndProcessNow(outcome.exitCode);
}

void PrintMessages(const QList<UserMessage>& messages) {
    for (const UserMessage& message : messages) {
        PrintErrorToStderr(message);
    }
}
