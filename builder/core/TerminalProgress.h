#pragma once
// One line on standard error that shows how far a long command is ("Scanning: 1200 files"),
// redrawn at most ten times a second; silent when standard error is no terminal, so pipes and
// logs get none of it.
//
//   TerminalProgress progress(300);                  // nothing during the first 300 ms
//   progress.Show(QStringLiteral("Scanning: %1 files").arg(count));
//   progress.Clear();                                // before any other output, and at the end
//
// Main thread only.

#include <QElapsedTimer>
#include <QString>

class TerminalProgress {
public:
    // quietMs: short runs finish before the line would be worth showing.
    explicit TerminalProgress(qint64 quietMs = 0);

    void Show(const QString& text);
    void Clear();

private:
    const bool enabled_;
    const qint64 quietMs_;
    bool visible_ = false;
    QElapsedTimer running_;
    QElapsedTimer shown_;
};
