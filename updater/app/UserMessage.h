#pragma once

#include <QString>

// A message for the user: shown as an error box or written to standard error.
struct UserMessage {
    QString caption;
    QString text;
};
