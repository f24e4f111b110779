#include <QApplication>
#include <QCoreApplication>
#include <csignal>
#include <cstring>

#include "updater/app/RunUpdater.h"
#include "updater/ui/console/ConsoleFrontEnd.h"
#include "updater/ui/window/WindowFrontEnd.h"

namespace {

// The window when there is a display and "--console" was not given; otherwise the terminal.
// The switch is looked for as the command line reads it: the value after "-u" or "-replace" is
// never a switch.
bool UseWindow(int argc, char* argv[]) {
    for (int i = 1; i < argc;) {
        if (std::strcmp(argv[i], "-u") == 0 || std::strcmp(argv[i], "-replace") == 0) {
            i += 2;
        } else if (std::strcmp(argv[i], "--console") == 0) {
            return false;
        } else {
            ++i;
        }
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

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
