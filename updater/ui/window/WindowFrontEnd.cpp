/*
 * Window front end that shows owner-less error boxes and hands each run to a local window thread.
 */
#include "updater/ui/window/WindowFrontEnd.h"

#include <QMessageBox>

#include "updater/ui/window/QuorvixUpdaterThread.h"
#include "updater/ui/window/WindowTheme.h"

void WindowFrontEnd::ShowError(const UserMessage& message) {
    // Registers the resources first, so the icon loads even before any window exists.
    LoadWindowTheme();
    QMessageBox box(QMessageBox::Critical, message.caption, message.text, QMessageBox::Ok);
    box.setWindowIcon(ApplicationIcon());
    box.exec();
}

int WindowFrontEnd::Run() {
    QuorvixUpdaterThread thread;
    return thread.Run();
}
