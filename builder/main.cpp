// QuorvixUpdaterChecker: the dialog, or with a command the same work without a window.

#include "builder/core/CommandLine.h"
#include "builder/dialog/QuorvixUpdaterCheckerDlg.h"
#include "builder/verify/VerifyCommand.h"
#include "shared/Crc32.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    InitCrc32Table();
    if (IsCommandLineInvocation(argc, argv)) {
        // No display needed: release pipelines run this on headless machines. The arguments
        // are taken before Qt sees them, as bytes: Qt would replace what is not UTF-8.
        const QList<QByteArray> arguments = RawArguments(argc, argv);
        QCoreApplication application(argc, argv);
        if (arguments.value(1) == "verify") {
            const std::optional<QStringList> texts = TextArguments(arguments);
            if (!texts) {
                std::fputs("QuorvixUpdaterChecker: verify takes its arguments as UTF-8 text\n",
                           stderr);
                return 2;
            }
            return RunVerifyCommand(*texts);
        }
        return RunCommandLine(arguments);
    }
    QApplication application(argc, argv);
    QuorvixUpdaterCheckerDlg dialog;
    dialog.exec();
    return 0;
}
