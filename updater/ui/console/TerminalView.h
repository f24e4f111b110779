#pragma once
// What the terminal shows while an update runs: state texts, the title and the first file
// count as lines on standard output; the download progress on standard error, redrawn in place
// when standard error is a terminal and as plain lines (one per file or ten percent) otherwise.
// Lives on the main thread; the worker reaches it only through queued connections.

#include <QObject>
#include <QString>

#include "updater/engine/UpdateJob.h"

class TerminalView : public QObject {
    Q_OBJECT
public:
    explicit TerminalView(bool redrawInPlace, QObject* parent = nullptr);

    void ShowStateText(const QString& text);
    void ShowTitleText(const QString& text);
    void ShowFileCounts(int done, int total);
    // Reads the progress atomics of UpdaterState; does nothing outside the download phase.
    void RefreshProgress();
    // Prints the outcome's messages, and a program the run could not start, on standard error,
    // flushes, and ends the process at once.
    [[noreturn]] void Finish(const RunOutcome& outcome);

private:
    void EndProgressLine();
    void WriteLine(const QString& text);

    const bool redrawInPlace_;
    bool progressShown_ = false;  // a redrawn progress line stands on the terminal
    QByteArray lastLine_;         // what the redrawn line shows now
    int lastDone_ = -1;
    int lastTenth_ = -1;
    int done_ = 0;
    int total_ = 0;
};

// Prints messages on standard error (caption line, text line), in order.
void PrintMessages(const QList<UserMessage>& messages);
