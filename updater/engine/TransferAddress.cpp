#include "updater/engine/TransferAddress.h"

#include <QRegularExpression>

#include "updater/app/TextConversion.h"
#include "updater/app/UrlCanonicalization.h"

bool TransferAddress(const QString& url, QByteArray& address) {
    // Download addresses are built by collapsing every "//", the scheme's included, so
    // "https:/host/x" is common; canonicalisation expects the authority after "://".
    static const QRegularExpression schemeSlashes(QStringLiteral("^(https?):(?:/|///)(?!/)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    QString text = url;
    text.replace(schemeSlashes, QStringLiteral("\\1://"));
    CanonicalizeUrl(text);
    return WideToUtf8(text, address);
}
