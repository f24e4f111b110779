/*
 * Gates help addresses before the desktop opens them: OpenHelpUrl re-checks with IsOpenableHelpUrl
 * and parses the same trimmed text strictly.
 */
#include "updater/ui/window/HelpLink.h"

#include <QDesktopServices>
#include <QUrl>

bool IsOpenableHelpUrl(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // A relative address, or one without a host, is refused even when it parses.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme();  // QUrl keeps schemes in lower case
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool OpenHelpUrl(const QString& address) {
    if (!IsOpenableHelpUrl(address)) {
        return false;
    }
    QDesktopServices::openUrl(QUrl(address.trimmed(), QUrl::StrictMode));
    return true;
}
