// QuorvixUpdaterChecker: the dialog, or with a command the same work without a window.

#include "builder/core/CommandLine.h"
#include "builder/dialog/QuorvixUpdaterCheckerDlg.h"
#include "builder/verify/VerifyCommand.h"
#include "shared/Crc32.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char** argv) {
    InitCrc32Table();
    if (IsCommandLineInvocation(argc, argv)) {
        // No display needed: release pipelines run this on headless machines.
        QCoreApplication application(argc, argv);
        const QStringList arguments = QCoreApplication::arguments();
        return arguments.value(1) == u"verify" ? RunVerifyCommand(arguments)
                                               : RunCommandLine(arguments);
    }
    QApplication application(argc, argv);
    QuorvixUpdaterCheckerDlg dialog;
    dialog.exec();
    return 0;
}
