/*
 * Fetches the signature file again and runs the signature checks in order, returning the first one
 * that fails as a phrase that begins with "its signature" and the signature's address.
 */
#include "builder/verify/SignatureRefusal.h"

#include "builder/verify/HttpStatus.h"
#include "updater/engine/MinisignVerify.h"
#include "updater/engine/SignatureAddress.h"
#include "updater/engine/Transfers.h"

namespace {
constexpr long kFirstErrorStatus = 400;
}  // namespace

QString WhySignatureRefused(const QString& url, DocumentKind kind, const MinisignPublicKey& key,
                            const QByteArray& document) {
    const QString address = SignatureAddress(url);
    const QString its = QStringLiteral("its signature %1 ").arg(address);
    QByteArray signatureFile;
    const int result = FetchToMemory(address, signatureFile);
    if (result != 0) {
        return its + QStringLiteral("cannot be fetched (transfer error %1)").arg(result);
    }
    // A transfer that succeeds may still bring an error page, so the status is asked for
    // separately before the body is parsed.
    const long status = FetchHttpStatus(address);
    if (status >= kFirstErrorStatus) {
        return its + QStringLiteral("is missing (HTTP %1)").arg(status);
    }
    const std::optional<MinisignSignature> signature = ParseMinisignSignature(signatureFile);
    if (!signature) {
        return its + QStringLiteral("is not a minisign signature");
    }
    if (signature->keyId != key.keyId) {
        return its + QStringLiteral("was made by another key");
    }
    if (!VerifyMinisign(key, *signature, document)) {
        return its + QStringLiteral("does not match the document (changed after signing?)");
    }
    // Only manifests need a trusted timestamp; a file list passes this step without one.
    if (kind == DocumentKind::Manifest && !TrustedTimestamp(signature->trustedComment)) {
        return its + QStringLiteral("has no timestamp in its trusted comment");
    }
    // Every check passed, so no particular cause is named.
    return its + QStringLiteral("is not accepted");
}
