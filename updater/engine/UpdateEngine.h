#pragma once
// The update engine's record: the cache values, the values read from the manifest, the parsed
// documents and the download plan, with the operations of an update run.
//
// One thread at a time uses an engine (the main thread for LoadCache and the check-only run,
// otherwise the worker); only the help address is read from another thread, through HelpUrl().
// No operation ends the process: a run fills a RunOutcome with the exit code and the messages
// to show, in order.
//
//   UpdateEngine& engine = UpdateEngine::Instance();
//   std::optional<UserMessage> note = engine.LoadCache();
//   RunOutcome outcome;
//   if (!engine.RunUpdate(url, false, outcome)) { /* failed: show outcome, then LOADCONF */ }

#include <QList>
#include <QMutex>
#include <QString>
#include <optional>

#include "shared/JsonReader.h"
#include "updater/app/UserMessage.h"
#include "updater/engine/DocumentFetch.h"
#include "updater/engine/DownloadItem.h"
#include "updater/engine/UpdateJob.h"

// The number shown in the download-failure message when a download completed but its content
// does not have the expected hash text (libcurl's own results are never negative).
inline constexpr int kHashMismatchResult = -2;

class UpdateEngine {
public:
    // The process's engine, created on first use, for the cache beside the running executable.
    static UpdateEngine& Instance();

    // An engine whose cache directory is moduleDir + "QuorvixUpdaterCache" and whose own
    // executable is moduleDir + moduleName (moduleDir ends with '/'). Tests use their own.
    UpdateEngine(QString moduleDir, QString moduleName);
    UpdateEngine(const UpdateEngine&) = delete;
    UpdateEngine& operator=(const UpdateEngine&) = delete;

    // Cache values (conf.ini).
    QString installedVersion;
    QString savedTimestamp;
    QString savedHash;
    QString debugText;

    // Values from the manifest.
    JsonValue manifest;
    QString mainProgram;
    QString windowTitle;
    JsonValue fileList;
    QString fileListUrl;
    QString latestVersion;
    QString mirrorUrl;

    QList<DownloadItem> downloads;  // the plan, in file-list order

    QString CacheDir() const;   // no separator at the end
    QString CacheFile() const;  // CacheDir() + "/conf.ini"
    QString OwnPath() const;    // the running updater's executable
    QString TempCopyPath() const;
    // The publisher key whose presence makes every run verify its documents.
    QString TrustedKeyPath() const;  // moduleDir + "QuorvixUpdater.pub"
    // The newest accepted manifest signing time (AcceptedTimestamp.h).
    QString AcceptedTimestampFile() const;  // CacheDir() + "/manifest-signed-at"

    // Reads conf.ini; creates it when missing or empty. A file that is not JSON gives the
    // parser's description as a message with an empty caption (show it and go on).
    std::optional<UserMessage> LoadCache();
    // Writes conf.ini atomically from the cache values; when the new content cannot be written
    // completely (disk full) the previous file stays, silently.
    void SaveCache();

    // The update run. False on failure, with the run's messages in `outcome` (the caller adds
    // TEXT_ERROR_LOADCONF). Check-only: true after the manifest, outcome.endsProcess false.
    // Otherwise true when the run came to its end: outcome holds the exit code and messages.
    // With a trusted key both documents must carry valid signatures (DocumentFetch.h) and every
    // file-list entry a sha256; a refused document fails the run before anything is downloaded.
    // The manifest's signing time is stored once every signed document the run reads has been
    // accepted (check-only: the manifest; otherwise the manifest and the file list).
    bool RunUpdate(const QString& updateUrl, bool checkOnly, RunOutcome& outcome);
    bool FetchFileList(const QString& url, RunOutcome& outcome);
    void DownloadAll(RunOutcome& outcome);
    void FinishUpdate(RunOutcome& outcome);

    QString HelpUrl() const;  // thread-safe
    void SetHelpUrl(const QString& url);

private:
    // Fills `downloads` from the file list; false when the list is unusable.
    bool BuildPlan();
    // Reads the trusted key and the accepted timestamp; false (with a message) when a key file
    // is there but unusable.
    bool LoadTrust(RunOutcome& outcome);
    // With a trusted key: false when an entry lacks its sha256 (with a message) or the list is
    // unusable.
    bool CheckSignedList(const QString& url, RunOutcome& outcome);
    // Keeps `signedAt` as the newest accepted manifest time when it is newer (trusted key only).
    void RememberManifestTime(qint64 signedAt);

    DocumentTrust trust_;
    const QString moduleDir_;
    const QString moduleName_;
    mutable QMutex helpMutex_;
    QString helpUrl_;
};

// The job bodies on a given engine (UpdateJob.h runs them on the process's engine).
RunOutcome RunCheckOnly(UpdateEngine& engine, const QString& updateUrl);
RunOutcome RunUpdateWorker(UpdateEngine& engine, const QString& updateUrl);

// An error message under the catalogue's caption, with an optional mark (" #2").
UserMessage EngineError(const QString& text, const QString& captionMark = QString());
