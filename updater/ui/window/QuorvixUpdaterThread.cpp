#include "updater/ui/window/QuorvixUpdaterThread.h"

#include <QApplication>
#include <QScreen>
#include <QThread>

#include "shared/Crc32.h"
#include "updater/app/ProcessEnd.h"
#include "updater/ui/window/MyUIMainForm.h"
#include "updater/ui/window/UpdateWorker.h"
#include "updater/ui/window/WindowTheme.h"

QuorvixUpdaterThread::QuorvixUpdaterThread() : threadName(QStringLiteral("UIThread")) {}

QuorvixUpdaterThread::~QuorvixUpdaterThread() = default;

int QuorvixUpdaterThread::Run() {
    QThread::currentThread()->setObjectName(threadName);
    Init();
    QApplication::exec();
    Cleanup();
    if (UpdateWorker::AnyRunning()) {
        // The worker may stand in the middle of a transfer; the process ends without it, and
        // without the static teardown it might still be using.
        EndProcessNow(0);
    }
    return 0;
}

void QuorvixUpdaterThread::Init() {
    InitCrc32Table();
    LoadWindowTheme();
    // Message boxes come and go before the window is shown; only closing the window ends the
    // loop.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ApplicationIcon());

    window = std::make_unique<MyUIMainForm>();
    window->InitWindow();

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void QuorvixUpdaterThread::Cleanup() {
    window.reset();
}
