#include "builder/verify/PublishedDocuments.h"

#include "shared/JsonKeyOrder.h"
#include "shared/JsonReader.h"
#include "updater/app/TextConversion.h"
#include "updater/engine/DownloadPlan.h"

#include <QRegularExpression>

namespace {

// Any absolute directory serves: the rule is lexical.
const QString kApplicationDir = QStringLiteral("/application");

bool ReadText(const JsonValue& object, const char* key, QString& out) {
    const std::optional<JsonValue> member = ReadMember(object, key);
    const std::optional<QString> text = member ? ReadAsText(*member) : std::nullopt;
    if (text) {
        out = *text;
    }
    return text.has_value();
}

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

bool IsSha256Text(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    return pattern.match(text).hasMatch();
}

// The entries' own objects, in the order ReadFileEntries gives them.
std::vector<const JsonValue*> EntryValues(const JsonValue& document) {
    std::vector<const JsonValue*> entries;
    const auto files = document.find("files");
    if (files == document.end()) {
        return entries;
    }
    if (files->is_array()) {
        for (const JsonValue& entry : *files) {
            entries.push_back(&entry);
        }
    } else if (files->is_object()) {
        for (const auto* member :
             MembersInUtf16Order(files->get_ref<const JsonValue::object_t&>())) {
            entries.push_back(&member->second);
        }
    }
    return entries;
}

void ReadSha256(const JsonValue& entry, ListedFile& file) {
    if (!entry.is_object()) {
        return;
    }
    const auto member = entry.find("sha256");
    if (member == entry.end() || member->is_null()) {
        return;
    }
    if (!member->is_string()) {
        file.sha256Malformed = true;
        return;
    }
    file.sha256 = QString::fromStdString(member->get<std::string>());
    file.sha256Malformed = !IsSha256Text(*file.sha256);
}

}  // namespace

ManifestReading ReadManifest(const QByteArray& body) {
    ManifestReading reading;
    const std::optional<JsonValue> manifest = ParseBody(body, reading.error);
    if (!manifest) {
        return reading;
    }
    const std::optional<JsonValue> latest = ReadMember(*manifest, "latest");
    if (!latest || !latest->is_object()) {
        reading.error = QStringLiteral("no \"latest\" object");
        return reading;
    }
    if (!ReadText(*manifest, "main", reading.mainProgram)) {
        reading.error = QStringLiteral("\"main\" is not text");
        return reading;
    }
    if (!ReadText(*latest, "url", reading.fileListUrl) ||
        !ReadText(*latest, "mirror", reading.mirror) ||
        !ReadText(*latest, "version", reading.version)) {
        reading.error =
            QStringLiteral("\"url\", \"mirror\" or \"version\" of \"latest\" is not text");
        return reading;
    }
    if (reading.fileListUrl.isEmpty()) {
        reading.error = QStringLiteral("\"latest\" names no file list (\"url\")");
        return reading;
    }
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
    const std::vector<const JsonValue*> values = EntryValues(*document);
    for (size_t i = 0; i < entries->size(); ++i) {
        ListedFile file{(*entries)[i].name, (*entries)[i].hash, std::nullopt, false};
        // The updater refuses the whole list when one name leaves the application directory;
        // the directory itself passes only as an entry that asks for nothing.
        const QString local = LocalPath(kApplicationDir, file.name);
        if (local == kApplicationDir && file.hash.isEmpty()) {
            continue;
        }
        if (!IsInsideDirectory(local, kApplicationDir)) {
            reading.error = QStringLiteral("the name \"%1\" lies outside the application directory")
                                .arg(file.name);
            return reading;
        }
        if (i < values.size()) {
            ReadSha256(*values[i], file);
        }
        reading.files.push_back(std::move(file));
    }
    reading.ok = true;
    return reading;
}
