// RunUpdate and FetchFileList: read the manifest and the file list, decide, and plan.
#include <QDir>
#include <QFileInfo>

#include "shared/Crc32.h"
#include "updater/app/ModulePaths.h"
#include "updater/app/TextConversion.h"
#include "updater/app/UpdaterState.h"
#include "updater/engine/AcceptedTimestamp.h"
#include "updater/engine/DownloadPlan.h"
#include "updater/engine/LocalHashes.h"
#include "updater/engine/ManifestValues.h"
#include "updater/engine/TrustedKey.h"
#include "updater/engine/UpdateEngine.h"
#include "updater/engine/WriteProbe.h"
#include "updater/texts/TextCatalogue.h"
#include "updater/texts/TextFormat.h"

namespace {

// Catalogue lookup for the literal identifiers used below, which are converted as Latin-1.
QString Text(const char* id) {
    return GetText(QString::fromLatin1(id));
}

}  // namespace

bool UpdateEngine::RunUpdate(const QString& updateUrl, bool checkOnly, RunOutcome& outcome) {
    UpdaterState& state = UpdaterState::Instance();
    outcome = RunOutcome{};
    if (!LoadTrust(outcome)) {
        return false;
    }
    const FetchedDocument fetched = FetchDocument(updateUrl, DocumentKind::Manifest, trust_);
    const int result = fetched.result;
    // A refusal is reported only when the transfer itself succeeded; a failed transfer falls
    // through to the result message below.
    if (result == 0 && fetched.refused) {
        outcome.messages.append(
            EngineError(FormatText(Text("TEXT_ERROR_SIGNATURE_MANIFEST"), {updateUrl})));
        return false;
    }
    QString text;
    // Decoding is checked before the result: an undecodable body gets the " #2" message with the
    // transfer result, whatever it is, and only a decodable body reaches the result check.
    if (!Utf8ToWide(fetched.body, text)) {
        outcome.messages.append(EngineError(
            FormatText(Text("TEXT_ERROR_GET_CONFIG") + QStringLiteral(" #2"), {result})));
        return false;
    }
    if (result != 0) {
        outcome.messages.append(EngineError(FormatText(Text("TEXT_ERROR_GET_CONFIG"), {result})));
        return false;
    }
    if (!checkOnly) {
        state.PostStateText(Text("TEXT_STATE_STARTPARSE"));
    }
    // A manifest that does not parse becomes a default JsonValue and ReadManifestValues decides
    // through values.ok; the title and help address are applied before that check, so even a
    // rejected manifest can change them.
    manifest = ParseJsonText(text).value_or(JsonValue());
    const ManifestValues values = ReadManifestValues(manifest);
    if (values.title && !checkOnly) {
        windowTitle = *values.title;
        state.PostTitleText(windowTitle);
    }
    if (values.help) {
        SetHelpUrl(*values.help);
    }
    if (!values.ok) {
        return false;
    }
    mainProgram = values.mainProgram;
    fileListUrl = values.fileListUrl;
    mirrorUrl = values.mirror;
    latestVersion = values.version;
    // Check-only stops after the manifest, so its signing time is remembered at once; no file list
    // is read.
    if (checkOnly) {
        RememberManifestTime(fetched.signedAt);
        outcome.endsProcess = false;
        return true;
    }
    if (!FetchFileList(fileListUrl, outcome)) {
        return false;
    }
    RememberManifestTime(fetched.signedAt);
    state.PostStateText(Text("TEXT_STATE_LOADING_SUCCESS"));
    // Exact string comparison: equal versions skip the plan and finish directly, even when local
    // files differ from the list.
    if (installedVersion == latestVersion) {
        state.PostStateText(Text("TEXT_STATE_DOWNLOAD_END"));
        FinishUpdate(outcome);
        return true;
    }
    if (!BuildPlan()) {
        return false;
    }
    const int total = static_cast<int>(downloads.size());
    state.PostFileCounts(0, total);
    // Nothing is downloaded unless every target can be written.
    const QString ownPath = OwnPath();
    // The running updater's own file is not probed: while it runs, ProbeWriteAccess would answer
    // 21 for it.
    for (const DownloadItem& item : downloads) {
        if (item.targetPath != ownPath && ProbeWriteAccess(item.targetPath) != 0) {
            // Ends the run with exit code 1 but returns true, so the caller adds no
            // TEXT_ERROR_LOADCONF.
            outcome.exitCode = 1;
            outcome.messages.append(
                EngineError(FormatText(Text("TEXT_STATE_PERMISSION_DENIED"), {item.targetPath})));
            return true;
        }
    }
    // totalFiles is set only when something is to be downloaded; an empty plan goes straight to
    // FinishUpdate.
    if (!downloads.isEmpty()) {
        state.totalFiles.store(total);
        DownloadAll(outcome);
    } else {
        FinishUpdate(outcome);
    }
    return true;
}

// Unlike the manifest, the decode result is ignored and the text goes to the parser as it is; a
// transfer error takes precedence over a refusal, and either message is also posted as state text.
bool UpdateEngine::FetchFileList(const QString& url, RunOutcome& outcome) {
    const FetchedDocument fetched = FetchDocument(url, DocumentKind::FileList, trust_);
    QString text;
    Utf8ToWide(fetched.body, text);
    QString message;
    if (fetched.result != 0) {
        message = FormatText(Text("TEXT_ERROR_GET_CONFIG"), {fetched.result});
    } else if (fetched.refused) {
        message = FormatText(Text("TEXT_ERROR_SIGNATURE_FILELIST"), {url});
    }
    if (!message.isEmpty()) {
        UpdaterState::Instance().PostStateText(message);
        outcome.messages.append(EngineError(message));
        return false;
    }
    fileList = ParseJsonText(text).value_or(JsonValue());
    // A list that does not parse fails with no message of its own.
    if (fileList.is_null()) {
        return false;
    }
    // Without a trusted key a parsed list is accepted; with one, every entry must also carry a
    // sha256.
    return !trust_.key || CheckSignedList(url, outcome);
}

bool UpdateEngine::LoadTrust(RunOutcome& outcome) {
    // Reset first, so a key removed since an earlier run on this engine no longer applies; with no
    // key file the run goes unchecked.
    trust_ = DocumentTrust{};
    const TrustedKey trusted = LoadTrustedKey(TrustedKeyPath());
    if (trusted.state == TrustedKey::Unusable) {
        outcome.messages.append(
            EngineError(FormatText(Text("TEXT_ERROR_TRUSTED_KEY"), {TrustedKeyPath()})));
        return false;
    }
    if (trusted.state == TrustedKey::Loaded) {
        trust_.key = trusted.key;
        // The accepted timestamp is read only with a key; otherwise newestManifestTime keeps its
        // default.
        trust_.newestManifestTime = ReadAcceptedTimestamp(AcceptedTimestampFile());
    }
    return true;
}

void UpdateEngine::RememberManifestTime(qint64 signedAt) {
    // Equal times are the same release checked again: nothing to write.
    if (trust_.key && signedAt > trust_.newestManifestTime) {
        WriteAcceptedTimestamp(AcceptedTimestampFile(), signedAt);
        trust_.newestManifestTime = signedAt;
    }
}

bool UpdateEngine::CheckSignedList(const QString& url, RunOutcome& outcome) {
    // The entries are read again in BuildPlan; an unreadable list fails here without a message.
    const std::optional<std::vector<FileEntry>> entries = ReadFileEntries(fileList);
    if (!entries) {
        return false;
    }
    // A signed list vouches for downloads only through SHA-256; CRC-32 is forged at will.
    for (const FileEntry& entry : *entries) {
        if (entry.sha256.isEmpty()) {
            const QString message = FormatText(Text("TEXT_ERROR_SHA256_MISSING"), {url});
            UpdaterState::Instance().PostStateText(message);
            outcome.messages.append(EngineError(message));
            return false;
        }
    }
    return true;
}

// Two passes: every name is first checked to stay inside the current directory, and one outside
// rejects the whole plan before any local file is hashed; then each entry whose hash differs from
// the local file's becomes a download.
bool UpdateEngine::BuildPlan() {
    downloads.clear();
    const std::optional<std::vector<FileEntry>> entries = ReadFileEntries(fileList);
    if (!entries) {
        return false;
    }
    const QString currentDir = GetCurrentDir();
    QStringList joinedPaths;
    QStringList localPaths;
    for (const FileEntry& entry : *entries) {
        // The joined path only names the cache file; the local path is the file hashed, probed and
        // replaced.
        const QString joined = JoinedPath(currentDir, entry.name);
        const QString local = LocalPath(currentDir, entry.name);
        // Every name must stay inside the application directory; the directory itself names
        // no file and is acceptable only as an entry that asks for nothing (empty hash).
        const bool isDirectoryItself = local == QDir::cleanPath(currentDir);
        if (!IsInsideDirectory(local, currentDir) && !(isDirectoryItself && entry.hash.isEmpty())) {
            return false;
        }
        joinedPaths.append(joined);
        localPaths.append(local);
    }
    // '\' separates here as '/' does, so the file to compare is the one the entry replaces.
    const QStringList localHashes = HashLocalFiles(localPaths);
    const QString cacheDir = CacheDir();
    // An updater just put in place by its copy is the one published: with no hash to tell, it
    // would otherwise hand over to a new copy of itself on every run, endlessly.
    const bool startedByCopy = !UpdaterState::Instance().replaceTarget.isEmpty();
    const QString ownPath = OwnPath();
    for (size_t i = 0; i < entries->size(); ++i) {
        const FileEntry& entry = (*entries)[i];
        // Hashes are compared as text, index for index with localPaths.
        if (localHashes[i] == entry.hash) {
            continue;
        }
        if (startedByCopy && entry.hash.isEmpty() && localPaths[i] == ownPath) {
            continue;
        }
        // The entry's hash and sha256 travel with the item so the downloaded content can be
        // checked against them.
        downloads.append(DownloadItem{entry.name, DownloadAddress(mirrorUrl, entry.name),
                                      cacheDir + QLatin1Char('/') + TempFileName(joinedPaths[i]),
                                      localPaths[i], entry.hash, entry.sha256});
    }
    return true;
}
