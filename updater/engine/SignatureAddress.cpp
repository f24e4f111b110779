#include "updater/engine/SignatureAddress.h"

#include <QUrl>

QString SignatureAddress(const QString& documentUrl) {
    QUrl url(documentUrl, QUrl::TolerantMode);
    // The encoded path keeps an escaped '?' or '#' of a file name inside the path.
    url.setPath(url.path(QUrl::FullyEncoded) + QStringLiteral(".minisig"), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}
