/*
 * Checks a parsed minisign signature. The key ids must match, and then both the document signature
 * (over the document, or over its 64-byte BLAKE2b hash when prehashed) and the global signature
 * must verify with the key.
 */
#include "updater/engine/MinisignVerify.h"

#include <sodium.h>

namespace {

const unsigned char* Bytes(const QByteArray& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

bool VerifyDetached(const QByteArray& signature, const QByteArray& message,
                    const QByteArray& publicKey) {
    // Lengths are checked first, since libsodium reads fixed-size buffers through these pointers.
    return signature.size() == crypto_sign_BYTES &&
           publicKey.size() == crypto_sign_PUBLICKEYBYTES &&
           crypto_sign_verify_detached(Bytes(signature), Bytes(message),
                                       static_cast<unsigned long long>(message.size()),
                                       Bytes(publicKey)) == 0;
}

}  // namespace

bool VerifyMinisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                    const QByteArray& document) {
    if (sodium_init() < 0 || signature.keyId != key.keyId) {
        return false;
    }
    QByteArray signedBytes = document;
    if (signature.prehashed) {
        // When prehashed, an unkeyed BLAKE2b hash with the maximum 64-byte output replaces the
        // document as the signed message.
        signedBytes = QByteArray(crypto_generichash_BYTES_MAX, '\0');
        crypto_generichash(reinterpret_cast<unsigned char*>(signedBytes.data()),
                           static_cast<size_t>(signedBytes.size()), Bytes(document),
                           static_cast<unsigned long long>(document.size()), nullptr, 0);
    }
    // The global signature covers the raw 64 signature bytes followed by the trusted comment
    // bytes.
    return VerifyDetached(signature.signature, signedBytes, key.publicKey) &&
           VerifyDetached(signature.globalSignature, signature.signature + signature.trustedComment,
                          key.publicKey);
}
