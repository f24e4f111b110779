#pragma once

#include <QString>

// The system's text for the calling thread's errno (strerror). Call it right after the failed
// system call, before anything else can change errno.
QString GetLastErrorText();
