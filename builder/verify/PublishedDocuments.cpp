/*
 * Turns fetched manifest and file-list bodies into readings the way the updater would: the body is
 * decoded from UTF-8, parsed as JSON, then passed to the updater's own readers. Each reading
 * starts with ok false and sets it only at its very end, so any early return leaves error set and
 * the values empty.
 */
#include "builder/verify/PublishedDocuments.h"

#include "shared/JsonReader.h"
#include "updater/app/TextConversion.h"
#include "updater/engine/DownloadPlan.h"
#include "updater/engine/ManifestValues.h"

namespace {

// Any absolute directory serves: the rule is lexical.
const QString kApplicationDir = QStringLiteral("/application");

// Leaves error untouched on success; on failure it receives the parser's detail, for example a
// leading byte-order mark or too deep nesting.
std::optional<JsonValue> ParseBody(const QByteArray& body, QString& error) {
    QString text;
    Utf8ToWide(body, text);
    QString detail;
    std::optional<JsonValue> document = ParseJsonText(text, &detail);
    if (!document) {
        error = QStringLiteral("not JSON (%1)").arg(detail);
    }
    return document;
}

}  // namespace

ManifestReading ReadManifest(const QByteArray& body) {
    ManifestReading reading;
    const std::optional<JsonValue> manifest = ParseBody(body, reading.error);
    if (!manifest) {
        return reading;
    }
    const ManifestValues values = ReadManifestValues(*manifest);
    if (!values.ok) {
        reading.error = QStringLiteral(
            "it needs a \"latest\" object whose \"url\", \"mirror\" and \"version\", and a "
            "\"main\", read as text");
        return reading;
    }
    // The updater would fetch an empty address and fail there; verify says why at once.
    if (values.fileListUrl.isEmpty()) {
        reading.error = QStringLiteral("\"latest\" names no file list (\"url\")");
        return reading;
    }
    // The values are copied only once every check has passed, so a reading with ok false never
    // carries a partial manifest.
    reading.version = values.version;
    reading.fileListUrl = values.fileListUrl;
    reading.mirror = values.mirror;
    reading.mainProgram = values.mainProgram;
    reading.ok = true;
    return reading;
}

FileListReading ReadFileList(const QByteArray& body) {
    FileListReading reading;
    const std::optional<JsonValue> document = ParseBody(body, reading.error);
    if (!document) {
        return reading;
    }
    const std::optional<std::vector<FileEntry>> entries = ReadFileEntries(*document);
    if (!entries) {
        reading.error = QStringLiteral("not a file list");
        return reading;
    }
    for (const FileEntry& entry : *entries) {
        // Recorded before the directory test below, so even an entry skipped there counts; only
        // the first such name is kept.
        if (entry.sha256.isEmpty() && !reading.entryWithoutSha256) {
            reading.entryWithoutSha256 = entry.name;
        }
        // The updater refuses the whole list when one name leaves the application directory;
        // the directory itself passes only as an entry that asks for nothing.
        const QString local = LocalPath(kApplicationDir, entry.name);
        // A name that resolves to the directory itself is allowed only with an empty hash, and it
        // is dropped rather than listed.
        if (local == kApplicationDir && entry.hash.isEmpty()) {
            continue;
        }
        if (!IsInsideDirectory(local, kApplicationDir)) {
            reading.error = QStringLiteral("the name \"%1\" lies outside the application directory")
                                .arg(entry.name);
            // The first outside name ends the reading with ok false.
            return reading;
        }
        // An empty sha256 becomes nullopt, so callers can tell an entry without one from an entry
        // that gives it.
        reading.files.push_back(ListedFile{
            entry.name, entry.hash,
            entry.sha256.isEmpty() ? std::nullopt : std::optional<QString>(entry.sha256)});
    }
    reading.ok = true;
    return reading;
}
