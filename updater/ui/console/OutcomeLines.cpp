#include "updater/ui/console/OutcomeLines.h"

namespace {

// The versions come from the publisher's documents and a path may hold any byte but '/' and
// NUL: neither may break the line or drive the terminal.
QString OneLine(QString text) {
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control) {
            c = QLatin1Char('?');
        }
    }
    return text;
}

}  // namespace

QString CheckVerdictLine(const CheckedVersions& versions) {
    const QString latest = OneLine(versions.latest);
    if (versions.latest == versions.installed) {
        return QStringLiteral("up to date: ") + latest;
    }
    const QString installed = versions.installed.isEmpty()
                                  ? QStringLiteral(": none")
                                  : QStringLiteral(" ") + OneLine(versions.installed);
    return QStringLiteral("update available: ") + latest + QStringLiteral(" (installed") +
           installed + QStringLiteral(")");
}

QString LaunchFailureLine(const LaunchFailure& failure) {
    return QStringLiteral("cannot start \"") + OneLine(failure.program) + QStringLiteral("\": ") +
           OneLine(failure.reason);
}
