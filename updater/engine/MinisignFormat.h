#pragma once
// minisign's public key and signature files, read strictly. Pure functions over bytes,
// callable from any thread; nothing throws.
//
//   std::optional<MinisignPublicKey> key = ParseMinisignPublicKey(ReadFileBytes("x.pub"));
//   std::optional<MinisignSignature> signature = ParseMinisignSignature(sigBytes);
//   bool good = key && signature && VerifyMinisign(*key, *signature, documentBytes);
//
// Public key file: "untrusted comment: ..." and one base64 line of "Ed" + key id (8 bytes) +
// Ed25519 public key (32 bytes). Signature file: "untrusted comment: ...", base64 of the
// algorithm ("ED": the document's BLAKE2b-512 is signed; "Ed": the document itself) + key id +
// signature (64 bytes), "trusted comment: ...", base64 of the global signature (64 bytes) over
// the signature and the trusted comment. Lines end with "\n" (a "\r" before it is allowed); the
// last line may lack its "\n"; anything else (other prefixes, extra lines, base64 that does not
// decode to exactly the right length) makes the file unreadable (nullopt).

#include <QByteArray>
#include <optional>

struct MinisignPublicKey {
    QByteArray keyId;      // 8 bytes, as stored in the file
    QByteArray publicKey;  // 32 bytes
};

struct MinisignSignature {
    bool prehashed = false;      // "ED" (BLAKE2b-512 of the document) rather than "Ed"
    QByteArray keyId;            // 8 bytes
    QByteArray signature;        // 64 bytes
    QByteArray trustedComment;   // the text after "trusted comment: ", without the line end
    QByteArray globalSignature;  // 64 bytes, over signature + trustedComment
};

std::optional<MinisignPublicKey> ParseMinisignPublicKey(const QByteArray& fileBytes);
std::optional<MinisignSignature> ParseMinisignSignature(const QByteArray& fileBytes);

// The seconds of the "timestamp:<digits>" field that minisign writes first in a trusted comment
// (fields are separated by tabs). nullopt when there is none, more than one, or it is not a
// plain decimal number that fits in 63 bits.
std::optional<qint64> TrustedTimestamp(const QByteArray& trustedComment);
