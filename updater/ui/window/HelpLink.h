#pragma once

#include <QString>

// Opening the help address of the window's help label.

// True for an absolute http or https address with a host. Other schemes (file:, javascript:,
// custom handlers) are refused: the address comes from a downloaded manifest, and handing it to
// the desktop's default handler must not run or open local things.
bool IsOpenableHelpUrl(const QString& address);

// Opens the address with the user's default browser when IsOpenableHelpUrl holds; returns
// whether it was handed over. Window thread.
bool OpenHelpUrl(const QString& address);
