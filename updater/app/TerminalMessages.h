#pragma once

#include "updater/app/UserMessage.h"

// Writes the caption on one line and the text on the next to standard error (UTF-8) and
// flushes; does not wait. Any thread.
void PrintErrorToStderr(const UserMessage& message);
