/*
 * Sorts the key file at a path into Absent, Unusable or Loaded: anything present starts Unusable
 * and becomes Loaded only once its bytes parse as a minisign public key.
 */
#include "updater/engine/TrustedKey.h"

#include <QFile>
#include <QFileInfo>

namespace {
// A key file is two short lines; anything much longer is not one.
constexpr qint64 kMaxKeyFileBytes = 4096;
}  // namespace

TrustedKey LoadTrustedKey(const QString& path) {
    const QFileInfo info(path);
    // A dangling symbolic link counts as present here, so it ends Unusable at the isFile() check
    // rather than Absent.
    if (!info.exists() && !info.isSymLink()) {
        return TrustedKey{};
    }
    TrustedKey trusted;
    trusted.state = TrustedKey::Unusable;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        return trusted;
    }
    // One byte past the limit is read, so a file of 4097 bytes or more is told apart from one of
    // exactly 4096.
    const QByteArray bytes = file.read(kMaxKeyFileBytes + 1);
    if (bytes.size() > kMaxKeyFileBytes) {
        return trusted;
    }
    if (std::optional<MinisignPublicKey> key = ParseMinisignPublicKey(bytes)) {
        trusted.state = TrustedKey::Loaded;
        trusted.key = *key;
    }
    return trusted;
}
