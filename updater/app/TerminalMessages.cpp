/*
 * Writes a user message to standard error as two UTF-8 lines.
 */
#include "updater/app/TerminalMessages.h"

#include <cstdio>

void PrintErrorToStderr(const UserMessage& message) {
    const QByteArray lines = message.caption.toUtf8() + '\n' + message.text.toUtf8() + '\n';
    std::fwrite(lines.constData(), 1, static_cast<size_t>(lines.size()), stderr);
    // Flushes at once, because stderr may be buffered when the process ends abruptly.
    std::fflush(stderr);
}
