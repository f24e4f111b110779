#include <QApplication>
#include <QCoreApplication>
#include <csignal>

#include "updater/FrontEndChoice.h"
#include "updater/app/RunUpdater.h"
#include "updater/ui/console/ConsoleFrontEnd.h"
#include "updater/ui/window/WindowFrontEnd.h"

int main(int argc, char* argv[]) {
    // A host that has gone away (a closed pipe or terminal) must not kill an update halfway,
    // nor the temporary copy and the new updater, which inherit the same output.
    std::signal(SIGPIPE, SIG_IGN);
    if (UseWindow(argc, argv)) {
        QApplication application(argc, argv);
        WindowFrontEnd frontEnd;
        return RunUpdater(QCoreApplication::arguments(), frontEnd);
    }
    QCoreApplication application(argc, argv);
    ConsoleFrontEnd frontEnd;
    return RunUpdater(QCoreApplication::arguments(), frontEnd);
}
