/*
 * Parses minisign key and signature files into their fields and reads the trusted timestamp,
 * refusing any departure from the expected layout. SplitLines checks the line count and line ends,
 * IsCommentLine checks the comment prefixes and lengths, and DecodeExactly checks each base64 line
 * against its exact byte length. The parse functions then split the decoded bytes into algorithm,
 * key id, and key or signature.
 */
#include "updater/engine/MinisignFormat.h"

#include <sodium.h>

#include <QByteArrayList>
#include <algorithm>

namespace {

// A decoded public key line is 2 + 8 + 32 = 42 bytes, and a decoded signature line is 2 + 8 + 64 =
// 74.
constexpr qsizetype kAlgorithmBytes = 2;
constexpr qsizetype kKeyIdBytes = 8;
constexpr qsizetype kPublicKeyBytes = 32;
constexpr qsizetype kSignatureBytes = 64;
// minisign's own limits on its comment lines.
constexpr qsizetype kUntrustedCommentMax = 1024;
constexpr qsizetype kTrustedCommentMax = 8192;

const QByteArray kUntrustedPrefix = QByteArrayLiteral("untrusted comment: ");
const QByteArray kTrustedPrefix = QByteArrayLiteral("trusted comment: ");

// The file's lines without their "\n" (and one "\r" before it); nullopt unless there are
// exactly `count` of them, the last optionally followed by one "\n".
std::optional<QByteArrayList> SplitLines(const QByteArray& bytes, qsizetype count) {
    QByteArray text = bytes;
    // Only one trailing newline is dropped: "a\nb\n" gives two lines, while "a\nb\n\n" gives three
    // and is refused where two are expected.
    if (text.endsWith('\n')) {
        text.chop(1);
    }
    QByteArrayList lines = text.split('\n');
    if (lines.size() != count) {
        return std::nullopt;
    }
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        // A carriage return anywhere except just before the newline, or any NUL byte, makes the
        // file unreadable.
        if (line.contains('\r') || line.contains('\0')) {
            return std::nullopt;
        }
    }
    return lines;
}

// Standard base64 with padding that decodes to exactly `length` bytes, nothing left over.
std::optional<QByteArray> DecodeExactly(const QByteArray& base64, qsizetype length) {
    // libsodium must be initialised before use; an empty line is refused here.
    if (base64.isEmpty() || sodium_init() < 0) {
        return std::nullopt;
    }
    QByteArray decoded(length, '\0');
    size_t decodedLength = 0;
    const char* end = nullptr;
    const int status = sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()),
                                         static_cast<size_t>(length), base64.constData(),
                                         static_cast<size_t>(base64.size()), nullptr,
                                         &decodedLength, &end, sodium_base64_VARIANT_ORIGINAL);
    // Input left unparsed, or fewer decoded bytes than asked for, fails; more bytes would not fit
    // the buffer sized to `length`.
    if (status != 0 || end != base64.constData() + base64.size() ||
        decodedLength != static_cast<size_t>(length)) {
        return std::nullopt;
    }
    return decoded;
}

bool IsCommentLine(const QByteArray& line, const QByteArray& prefix, qsizetype maxBytes) {
    // The bound counts only the comment text: a line may be at most prefix.size() + maxBytes bytes
    // long.
    return line.startsWith(prefix) && line.size() <= prefix.size() + maxBytes;
}

}  // namespace

std::optional<MinisignPublicKey> ParseMinisignPublicKey(const QByteArray& fileBytes) {
    const std::optional<QByteArrayList> lines = SplitLines(fileBytes, 2);
    if (!lines || !IsCommentLine((*lines)[0], kUntrustedPrefix, kUntrustedCommentMax)) {
        return std::nullopt;
    }
    const std::optional<QByteArray> key =
        DecodeExactly((*lines)[1], kAlgorithmBytes + kKeyIdBytes + kPublicKeyBytes);
    // A public key carries only the "Ed" algorithm; the remaining bytes split into an 8-byte key
    // id and a 32-byte key.
    if (!key || !key->startsWith("Ed")) {
        return std::nullopt;
    }
    return MinisignPublicKey{key->mid(kAlgorithmBytes, kKeyIdBytes),
                             key->mid(kAlgorithmBytes + kKeyIdBytes)};
}

std::optional<MinisignSignature> ParseMinisignSignature(const QByteArray& fileBytes) {
    const std::optional<QByteArrayList> lines = SplitLines(fileBytes, 4);
    if (!lines || !IsCommentLine((*lines)[0], kUntrustedPrefix, kUntrustedCommentMax) ||
        !IsCommentLine((*lines)[2], kTrustedPrefix, kTrustedCommentMax)) {
        return std::nullopt;
    }
    const std::optional<QByteArray> signature =
        DecodeExactly((*lines)[1], kAlgorithmBytes + kKeyIdBytes + kSignatureBytes);
    const std::optional<QByteArray> global = DecodeExactly((*lines)[3], kSignatureBytes);
    if (!signature || !global) {
        return std::nullopt;
    }
    const QByteArray algorithm = signature->left(kAlgorithmBytes);
    // Both algorithms are accepted here; "ED" marks a signature made over the BLAKE2b-512 hash of
    // the document.
    if (algorithm != "ED" && algorithm != "Ed") {
        return std::nullopt;
    }
    return MinisignSignature{algorithm == "ED", signature->mid(kAlgorithmBytes, kKeyIdBytes),
                             signature->mid(kAlgorithmBytes + kKeyIdBytes),
                             (*lines)[2].mid(kTrustedPrefix.size()), *global};
}

std::optional<qint64> TrustedTimestamp(const QByteArray& trustedComment) {
    static const QByteArray kField = QByteArrayLiteral("timestamp:");
    std::optional<qint64> found;
    for (const QByteArray& field : trustedComment.split('\t')) {
        if (!field.startsWith(kField)) {
            continue;
        }
        const QByteArray digits = field.mid(kField.size());
        const bool plainDigits = !digits.isEmpty() && digits.size() <= 18 &&
                                 std::all_of(digits.cbegin(), digits.cend(),
                                             [](char c) { return c >= '0' && c <= '9'; });
        // A second timestamp field fails the whole reading even when the first was valid; allowing
        // at most 18 digits keeps the value below qint64's limit.
        if (found || !plainDigits) {
            return std::nullopt;  // two timestamps, or one that is not a number, say nothing
        }
        found = digits.toLongLong();
    }
    return found;
}
