#pragma once

#include <QFont>
#include <QIcon>
#include <QString>

// The window's compiled-in theme: layout images, style sheet and icon (updater.qrc).

// Registers the compiled-in resources. Idempotent; call on the window thread before the first
// window is made.
void LoadWindowTheme();

// The style sheet of the updater window; empty when the resources are not registered.
QString WindowStyleSheet();

// The application icon at every size it is drawn in.
QIcon ApplicationIcon();

// The window's base font: a family that covers the user's script (CJK included), 12 pixels.
QFont WindowFont();
