#pragma once

#include <QString>

// A message for the user: shown as a box or written to standard error.
struct UserMessage {
    QString caption;
    QString text;
    // An error (error icon; in the window, a box owned by the window) or a plain note (no
    // icon, no owner window), as the unreadable conf.ini is reported.
    enum class Kind { Error, Note } kind = Kind::Error;
};
