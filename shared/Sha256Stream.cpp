/*
 * Wraps an OpenSSL digest context behind a private struct, so the header needs no OpenSSL include.
 * A failed allocation or initialisation leaves the pointer null, and each method checks it: Add
 * then does nothing and HexResult returns an empty string.
 */
#include "shared/Sha256Stream.h"

#include <openssl/evp.h>
#include <QByteArray>

struct Sha256Stream::Context {
    EVP_MD_CTX* digest = nullptr;
    ~Context() { EVP_MD_CTX_free(digest); }
};

Sha256Stream::Sha256Stream() : context_(std::make_unique<Context>()) {
    context_->digest = EVP_MD_CTX_new();
    if (context_->digest != nullptr &&
        EVP_DigestInit_ex(context_->digest, EVP_sha256(), nullptr) != 1) {
        // A context that failed to initialise is freed at once, so a null pointer alone marks an
        // unusable stream.
        EVP_MD_CTX_free(context_->digest);
        context_->digest = nullptr;
    }
}

Sha256Stream::~Sha256Stream() = default;

bool Sha256Stream::IsValid() const {
    return context_->digest != nullptr;
}

void Sha256Stream::Add(const void* data, size_t size) {
    if (context_->digest != nullptr) {
        EVP_DigestUpdate(context_->digest, data, size);
    }
}

QString Sha256Stream::HexResult() {
    if (context_->digest == nullptr) {
        return QString();
    }
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context_->digest, value, &size) != 1) {
        return QString();
    }
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(value), static_cast<qsizetype>(size)).toHex());
}
