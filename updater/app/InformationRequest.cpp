/*
 * Answers the starts that need no update by finding --help, -h or --version among the arguments,
 * and supplies the usage and version texts printed for them.
 */
#include "updater/app/InformationRequest.h"

#ifndef QUORVIX_VERSION
#error "QUORVIX_VERSION must name the project's version"
#endif

InformationRequest FindInformationRequest(const QStringList& arguments) {
    // Index 0 is the program itself. The first matching switch wins, so "--version -h" gives
    // Version.
    for (qsizetype index = 1; index < arguments.size();) {
        const QString& argument = arguments[index];
        if (argument == QLatin1String("-u") || argument == QLatin1String("-replace")) {
            // The value after -u or -replace is never read as a switch. For {prog, -u, --help} the
            // index jumps from 1 to 3 and the loop ends with None. A trailing -u just jumps past
            // the end.
            index += 2;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            return InformationRequest::Help;
        } else if (argument == QLatin1String("--version")) {
            return InformationRequest::Version;
        } else {
            index += 1;
        }
    }
    return InformationRequest::None;
}

QString UsageText() {
    return QStringLiteral(
        "Usage: QuorvixUpdater -u MANIFEST-URL [--check-updates] [--console]\n"
        "Brings the application in this updater's directory up to date from the manifest.\n"
        "\n"
        "Options:\n"
        "  -u MANIFEST-URL   address of the update manifest (required)\n"
        "  --check-updates   only read the manifest and answer with the exit code\n"
        "  --console         report on the terminal, also when a display is available\n"
        "  -h, --help        show this help and exit\n"
        "  --version         show the version and exit\n"
        "\n"
        "Exit codes:\n"
        "  0   update finished (the main program was started), or a failure was reported\n"
        "  1   a file of the application could not be written or replaced\n"
        "  16  --check-updates: an update is available\n"
        "  4   --check-updates: the application is up to date\n"
        "\n"
        "One update runs in an application directory at a time; another start ends at once.\n"
        "\n"
        "Example:\n"
        "  QuorvixUpdater -u https://example.com/app/manifest.json\n");
}

QString VersionText() {
    // QUORVIX_VERSION must expand to a string literal to join this literal at compile time; the
    // #error above stops the build when it is undefined.
    return QStringLiteral("QuorvixUpdater " QUORVIX_VERSION "\n");
}
