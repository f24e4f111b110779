#include "updater/engine/DocumentFetch.h"

#include "updater/engine/MinisignVerify.h"
#include "updater/engine/SignatureAddress.h"
#include "updater/engine/Transfers.h"

namespace {

// Whether `body` is the publisher's, signed no earlier than the trust requires; fills signedAt.
bool Verified(const QString& url, DocumentKind kind, const DocumentTrust& trust,
              FetchedDocument& document) {
    QByteArray signatureFile;
    if (FetchToMemory(SignatureAddress(url), signatureFile) != 0) {
        return false;
    }
    const std::optional<MinisignSignature> signature = ParseMinisignSignature(signatureFile);
    if (!signature || !VerifyMinisign(*trust.key, *signature, document.body)) {
        return false;
    }
    const std::optional<qint64> signedAt = TrustedTimestamp(signature->trustedComment);
    document.signedAt = signedAt.value_or(0);
    if (kind == DocumentKind::Manifest) {
        // Without a signing time a replayed older manifest could not be told apart.
        return signedAt && *signedAt >= trust.newestManifestTime;
    }
    return true;
}

}  // namespace

FetchedDocument FetchDocument(const QString& url, DocumentKind kind, const DocumentTrust& trust) {
    FetchedDocument document;
    document.result = FetchToMemory(url, document.body);
    if (document.result == 0 && trust.key) {
        document.refused = !Verified(url, kind, trust, document);
    }
    return document;
}
