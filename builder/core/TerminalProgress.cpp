/*
 * Draws the line after a carriage return so that each Show overwrites the last; Clear erases it
 * only when one is drawn.
 */
#include "builder/core/TerminalProgress.h"

#include <unistd.h>

#include <cstdio>

TerminalProgress::TerminalProgress(qint64 quietMs)
    : enabled_(::isatty(STDERR_FILENO) == 1), quietMs_(quietMs) {
    running_.start();
    shown_.start();
}

void TerminalProgress::Show(const QString& text) {
    // The 100 ms gap applies only while a line is visible, so the first Show after Clear draws at
    // once.
    if (!enabled_ || running_.elapsed() < quietMs_ || (visible_ && shown_.elapsed() < 100)) {
        return;
    }
    std::fprintf(stderr, "\r%s", text.toLocal8Bit().constData());
    std::fflush(stderr);
    visible_ = true;
    shown_.restart();
}

void TerminalProgress::Clear() {
    if (visible_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        visible_ = false;
    }
}
