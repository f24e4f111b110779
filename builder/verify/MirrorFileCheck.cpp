/*
 * Checks one listed file against a mirror. It downloads the file to a scratch path, digests that
 * copy in one pass, and compares the CRC-32, and the SHA-256 when the list has one, with the
 * listed values. When the CRC does not match or the transfer fails, a separate status request
 * decides between a missing file, a failed transfer, an unhashed entry and stale content.
 * DescribeFailure turns the verdict into a one-line report aligned on the verdict word, and
 * returns an empty string for a match.
 */
#include "builder/verify/MirrorFileCheck.h"

#include "builder/verify/HttpStatus.h"
#include "shared/Crc32.h"
#include "updater/engine/Transfers.h"

#include <QCryptographicHash>
#include <QFile>

#include <curl/curl.h>

#include <vector>

namespace {

// Reading in 1 MiB blocks keeps memory use flat however large the file is.
constexpr qint64 kBlockSize = 1 << 20;
// Any status of 400 or above, covering client and server errors, counts as the file being missing.
constexpr long kFirstErrorStatus = 400;

struct Digests {
    QString crc32;
    QString sha256;
    qint64 bytes = 0;
};

// Both digests in one pass over the file.
Digests DigestFile(const QString& path, bool withSha256) {
    Digests digests;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable scratch file yields an empty CRC text and zero bytes, and that never
        // equals a non-empty listed hash.
        return digests;
    }
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    std::vector<char> block(kBlockSize);
    uint32_t crc = 0;
    qint64 read = 0;
    while ((read = file.read(block.data(), kBlockSize)) > 0) {
        crc = FastCrc32(crc, block.data(), static_cast<size_t>(read));
        if (withSha256) {
            sha256.addData(QByteArrayView(block.data(), read));
        }
        digests.bytes += read;
    }
    digests.crc32 = FormatHashText(crc);
    if (withSha256) {
        // toHex gives 64 lower-case hex characters, which are compared as text with the listed
        // value.
        digests.sha256 = QString::fromLatin1(sha256.result().toHex());
    }
    return digests;
}

}  // namespace

MirrorFileCheck CheckMirrorFile(const QString& url, const ListedFile& file,
                                const QString& scratchFile) {
    MirrorFileCheck check;
    check.transferCode = DownloadToFile(url, scratchFile, false);
    const Digests digests = DigestFile(scratchFile, file.sha256.has_value());
    check.bytes = digests.bytes;
    check.crc32 = digests.crc32;
    // A transfer error alone fails the match, even if the CRC of the partial copy happens to
    // agree.
    const bool crcMatches = check.transferCode == 0 && digests.crc32 == file.hash;
    if (!crcMatches) {
        // An error page may arrive as a body (or end the transfer): the status tells a missing
        // file from a stale one.
        check.httpStatus = FetchHttpStatus(url);
        // The status outranks every other finding, so a 404 counts as Missing whatever the
        // transfer code was.
        if (check.httpStatus >= kFirstErrorStatus) {
            check.verdict = MirrorVerdict::Missing;
        } else if (check.transferCode != 0) {
            check.verdict = MirrorVerdict::TransferFailed;
        } else if (file.hash.isEmpty()) {
            check.verdict = MirrorVerdict::Unhashed;
        } else {
            check.verdict = MirrorVerdict::Stale;
        }
        return check;
    }
    // The empty listed hash is tested first, so such an entry is never reported as matching.
    if (file.hash.isEmpty()) {
        check.verdict = MirrorVerdict::Unhashed;
    } else if (file.sha256 && *file.sha256 != digests.sha256) {
        check.verdict = MirrorVerdict::Mismatched;
    } else {
        check.verdict = MirrorVerdict::Matches;
    }
    return check;
}

QString DescribeFailure(const ListedFile& file, const MirrorFileCheck& check) {
    switch (check.verdict) {
        case MirrorVerdict::Matches:
            // A match gives an empty string, which callers can take as nothing to report.
            return QString();
        case MirrorVerdict::Missing:
            // Each verdict word is padded to the width of "mismatched" so the names line up in a
            // report.
            return QStringLiteral("missing    %1 (HTTP %2)")
                .arg(file.name, QString::number(check.httpStatus));
        case MirrorVerdict::TransferFailed:
            return QStringLiteral("failed     %1 (transfer error %2: %3)")
                .arg(file.name, QString::number(check.transferCode),
                     QString::fromUtf8(
                         curl_easy_strerror(static_cast<CURLcode>(check.transferCode))));
        case MirrorVerdict::Stale:
            return QStringLiteral("stale      %1 (CRC-32 %2, listed %3)")
                .arg(file.name, check.crc32, file.hash);
        case MirrorVerdict::Mismatched:
            return QStringLiteral("mismatched %1 (sha256 differs from the list)").arg(file.name);
        case MirrorVerdict::Unhashed:
            return QStringLiteral(
                       "unhashed   %1 (listed with an empty hash; no client can check it)")
                .arg(file.name);
    }
    // Reached only for a verdict value outside the enumerators.
    return QString();
}
