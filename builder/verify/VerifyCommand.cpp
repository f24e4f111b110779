/*
 * Implements the verify command: it parses the arguments, optionally loads a minisign key, fetches
 * the manifest and then the file list it names through the updater's FetchDocument, and reads both
 * with the updater's rules. Every listed file is then downloaded from the manifest's mirror into
 * one scratch file and compared with its entry. Each step before the file loop stops at its first
 * failure with one message and exit code 1; the loop itself goes on past failing files and counts
 * them.
 */
#include "builder/verify/VerifyCommand.h"

#include "builder/core/ScanReport.h"
#include "builder/core/TerminalProgress.h"
#include "builder/verify/HttpStatus.h"
#include "builder/verify/MirrorFileCheck.h"
#include "builder/verify/PublishedDocuments.h"
#include "builder/verify/SignatureRefusal.h"
#include "updater/engine/DocumentFetch.h"
#include "updater/engine/DownloadPlan.h"
#include "updater/engine/Transfers.h"
#include "updater/engine/TrustedKey.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <curl/curl.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kExitMatches = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr long kFirstErrorStatus = 400;

const char kVerifyUsage[] = "Usage: QuorvixUpdaterChecker verify MANIFEST_URL [--key FILE]\n";

struct VerifyOptions {
    QString manifestUrl;
    QString keyFile;  // empty: no key given
    QString usageError;
};

// Options start at index 2, past the program and "verify". A later --key replaces an earlier one,
// and the loop stops at the first usage error.
VerifyOptions ParseVerifyOptions(const QStringList& arguments) {
    VerifyOptions options;
    QStringList positional;
    for (qsizetype i = 2; i < arguments.size() && options.usageError.isEmpty(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--key") {
            if (i + 1 < arguments.size()) {
                // The next argument is taken as the key file even when it starts with '-'.
                options.keyFile = arguments[++i];
            } else {
                options.usageError = QStringLiteral("--key needs a value");
            }
        } else if (argument.startsWith(QStringLiteral("--key="))) {
            // 6 is the length of "--key=", so "--key=a.pub" gives "a.pub"; "--key=" alone gives an
            // empty key file, which then counts as no key.
            options.keyFile = argument.mid(6);
        } else if (argument.startsWith(u'-')) {
            options.usageError = QStringLiteral("unknown option ") + argument;
        } else {
            positional.append(argument);
        }
    }
    // No positional word at all, or two or more, are both usage errors.
    if (options.usageError.isEmpty() && positional.size() != 1) {
        options.usageError = QStringLiteral("verify takes exactly one manifest address");
    }
    if (options.usageError.isEmpty()) {
        options.manifestUrl = positional.first();
    }
    return options;
}

// The key verify checks signatures with, as the updater would trust it (no earlier manifest
// time: verify keeps no history). False, with a message, when the file is no usable key.
bool LoadKey(const QString& keyFile, DocumentTrust& trust) {
    if (!QFileInfo(keyFile).isFile()) {
        PrintCheckerError(QStringLiteral("the key %1 is not a file").arg(keyFile));
        return false;
    }
    const TrustedKey trusted = LoadTrustedKey(keyFile);
    if (trusted.state != TrustedKey::Loaded) {
        PrintCheckerError(
            QStringLiteral("cannot read the key %1 as a minisign public key").arg(keyFile));
        return false;
    }
    trust.key = trusted.key;
    trust.newestManifestTime = 0;
    return true;
}

// Fetches a document as the updater does (with its signature when a key is trusted); on failure
// says why.
bool FetchPublishedDocument(const QString& what, const QString& url, DocumentKind kind,
                            const DocumentTrust& trust, QByteArray& body) {
    const FetchedDocument fetched = FetchDocument(url, kind, trust);
    // A nonzero result is a libcurl code, printed with libcurl's own description.
    if (fetched.result != 0) {
        PrintCheckerError(
            QStringLiteral("cannot fetch the %1 %2: transfer error %3: %4")
                .arg(what, url, QString::number(fetched.result),
                     QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(fetched.result)))));
        return false;
    }
    // An error page under a key is refused for its signature; the page itself is the news.
    const long status = fetched.refused ? FetchHttpStatus(url) : 0;
    if (status >= kFirstErrorStatus) {
        PrintCheckerError(QStringLiteral("the %1 %2 is missing (HTTP %3)")
                              .arg(what, url, QString::number(status)));
        return false;
    }
    // Refused with a non-error status: the signature checks are walked again only to word the
    // reason.
    if (fetched.refused) {
        PrintCheckerError(
            QStringLiteral("the updater refuses the %1 %2: %3")
                .arg(what, url, WhySignatureRefused(url, kind, *trust.key, fetched.body)));
        return false;
    }
    // When not refused, the body is returned even if it is an error page; its status is looked at
    // only if reading it fails.
    body = fetched.body;
    return true;
}

void ReportUnusable(const QString& what, const QString& url, const QString& error) {
    // Asked here because the body could not be read: an error status explains that better than the
    // parser's message.
    const long status = FetchHttpStatus(url);
    if (status >= kFirstErrorStatus) {
        PrintCheckerError(QStringLiteral("the %1 %2 is missing (HTTP %3)")
                              .arg(what, url, QString::number(status)));
    } else {
        PrintCheckerError(
            QStringLiteral("the updater cannot use the %1 %2: %3").arg(what, url, error));
    }
}

void PrintLine(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    // Flushed at once so failure lines keep their order with the progress line on standard error.
    std::fflush(stdout);
}

}  // namespace

int RunVerifyCommand(const QStringList& arguments) {
    const VerifyOptions options = ParseVerifyOptions(arguments);
    if (!options.usageError.isEmpty()) {
        PrintCheckerError(options.usageError);
        std::fputs(kVerifyUsage, stderr);
        return kExitUsage;
    }
    DocumentTrust trust;  // no key: documents are taken as they arrive
    if (!options.keyFile.isEmpty() && !LoadKey(options.keyFile, trust)) {
        return kExitFailed;
    }
    // libcurl's global setup comes before the first transfer.
    curl_global_init(CURL_GLOBAL_ALL);

    QByteArray manifestBody;
    if (!FetchPublishedDocument(QStringLiteral("manifest"), options.manifestUrl,
                                DocumentKind::Manifest, trust, manifestBody)) {
        return kExitFailed;
    }
    const ManifestReading manifest = ReadManifest(manifestBody);
    if (!manifest.ok) {
        ReportUnusable(QStringLiteral("manifest"), options.manifestUrl, manifest.error);
        return kExitFailed;
    }
    QByteArray listBody;
    // The file list's address comes from the manifest, so the manifest must be read first.
    if (!FetchPublishedDocument(QStringLiteral("file list"), manifest.fileListUrl,
                                DocumentKind::FileList, trust, listBody)) {
        return kExitFailed;
    }
    const FileListReading list = ReadFileList(listBody);
    if (!list.ok) {
        ReportUnusable(QStringLiteral("file list"), manifest.fileListUrl, list.error);
        return kExitFailed;
    }
    // Under a key only SHA-256 vouches for a download, so the updater refuses such a list.
    if (trust.key && list.entryWithoutSha256) {
        PrintCheckerError(
            QStringLiteral("the updater refuses the file list %1: \"%2\" has no sha256 "
                           "(publish with --sha256)")
                .arg(manifest.fileListUrl, *list.entryWithoutSha256));
        return kExitFailed;
    }

    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        PrintCheckerError(
            QStringLiteral("cannot create a temporary folder: %1").arg(scratch.errorString()));
        return kExitFailed;
    }
    // One file name reused for every download; each check replaces it, and the temporary folder
    // goes away with scratch at the end.
    const QString scratchFile = scratch.filePath(QStringLiteral("download"));
    TerminalProgress progress;
    qint64 bytes = 0;
    size_t failures = 0;
    for (size_t i = 0; i < list.files.size(); ++i) {
        // Shows files finished so far, so with three files it reads 0/3, 1/3 and 2/3 before being
        // cleared.
        progress.Show(QStringLiteral("Verifying: %1/%2 files").arg(i).arg(list.files.size()));
        const ListedFile& file = list.files[i];
        const MirrorFileCheck check =
            CheckMirrorFile(DownloadAddress(manifest.mirror, file.name), file, scratchFile);
        // Bytes of transfers that broke off still count; only the error page answering for a
        // missing file is left out.
        if (check.verdict != MirrorVerdict::Missing) {
            bytes += check.bytes;  // an error page is no file
        }
        if (check.verdict != MirrorVerdict::Matches) {
            ++failures;
            // Cleared first so the failure line does not land on the progress line.
            progress.Clear();
            PrintLine(DescribeFailure(file, check));
        }
    }
    progress.Clear();
    PrintLine(QStringLiteral("Version %1: %2 files checked, %3 bytes, %4 failed.")
                  .arg(manifest.version, QString::number(list.files.size()), QString::number(bytes),
                       QString::number(failures)));
    // Exit 0 only when every listed file matched; an empty list also gives 0.
    return failures == 0 ? kExitMatches : kExitFailed;
}
