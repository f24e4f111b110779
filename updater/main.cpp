#include <QApplication>
#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <optional>

#include "updater/FrontEndChoice.h"
#include "updater/app/InformationRequest.h"
#include "updater/app/RunUpdater.h"
#include "updater/ui/console/ConsoleFrontEnd.h"
#include "updater/ui/window/WindowFrontEnd.h"

namespace {

// "--help" and "--version" are answered before anything else: no display, no files.
bool AnswerInformationRequest(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    QString answer;
    switch (FindInformationRequest(arguments)) {
        case InformationRequest::Help:
            answer = UsageText();
            break;
        case InformationRequest::Version:
            answer = VersionText();
            break;
        case InformationRequest::None:
            return false;
    }
    const QByteArray bytes = answer.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    // A host that has gone away (a closed pipe or terminal) must not kill an update halfway,
    // nor the temporary copy and the new updater, which inherit the same output.
    std::signal(SIGPIPE, SIG_IGN);
    if (AnswerInformationRequest(argc, argv)) {
        return 0;
    }
    FrontEndChoice choice(argc, argv);
    if (choice.UseWindow()) {
        std::optional<QApplication> application;
        {
            const WindowPlatformScope platforms(choice);
            application.emplace(argc, argv);
        }
        choice.ReleaseProbe();
        if (!choice.WindowPlatformFailed()) {
            WindowFrontEnd frontEnd;
            return RunUpdater(QCoreApplication::arguments(), frontEnd);
        }
        // The display went away between the probe and the window: the terminal instead.
        application.reset();
    }
    choice.ReleaseProbe();
    QCoreApplication application(argc, argv);
    ConsoleFrontEnd frontEnd;
    return RunUpdater(QCoreApplication::arguments(), frontEnd);
}
