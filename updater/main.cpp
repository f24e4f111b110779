#include <QCoreApplication>

#include "updater/app/FrontEnd.h"
#include "updater/app/RunUpdater.h"
#include "updater/app/TerminalMessages.h"

namespace {

// Reports start-up errors on the terminal; the update itself is not run yet.
class StartupTerminal : public FrontEnd {
public:
    void ShowError(const UserMessage& message) override { PrintErrorToStderr(message); }
    int Run() override { return 0; }
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    StartupTerminal frontEnd;
    return RunUpdater(QCoreApplication::arguments(), frontEnd);
}
