// LoadCache and SaveCache: conf.ini, the version installed by the last complete run.
#include <QDateTime>

#include "shared/Crc32.h"
#include "shared/JsonWriter.h"
#include "updater/app/FileBytes.h"
#include "updater/app/TextConversion.h"
#include "updater/engine/UpdateEngine.h"
#include "updater/engine/WholeFileWrite.h"

std::optional<UserMessage> UpdateEngine::LoadCache() {
    const QByteArray bytes = ReadFileBytes(CacheFile());
    if (bytes.isEmpty()) {
        installedVersion.clear();
        debugText = QStringLiteral("false");
        SaveCache();
        return std::nullopt;
    }
    QString text;
    if (!Utf8ToWide(bytes, text) || text.isEmpty()) {
        return std::nullopt;
    }
    std::optional<UserMessage> parseMessage;
    QString parseError;
    const JsonValue document = ParseJsonText(text, &parseError).value_or(JsonValue());
    if (document.is_null()) {
        // Not JSON: the user learns why, and the version is forgotten.
        if (!parseError.isEmpty()) {
            parseMessage = UserMessage{QString(), parseError, UserMessage::Kind::Note};
        }
        return parseMessage;
    }
    const std::optional<JsonValue> version = ReadMember(document, "version");
    if (!version || !IsJsonString(*version)) {
        return std::nullopt;
    }
    const std::optional<JsonValue> timestamp = ReadMember(document, "timestamp");
    const std::optional<JsonValue> hash = ReadMember(document, "hash");
    const std::optional<QString> versionText = ReadAsText(*version);
    const std::optional<QString> timestampText = timestamp ? ReadAsText(*timestamp) : std::nullopt;
    const std::optional<QString> hashText = hash ? ReadAsText(*hash) : std::nullopt;
    if (!versionText || !timestampText || !hashText) {
        installedVersion.clear();  // unreadable members: as damaged content
        return std::nullopt;
    }
    installedVersion = *versionText;
    savedTimestamp = *timestampText;
    savedHash = *hashText;
    const std::optional<JsonValue> debug = ReadMember(document, "debug");
    if (debug && IsJsonString(*debug)) {
        debugText = ReadAsText(*debug).value_or(debugText);
    }
    // A damaged or hand-edited version is forgotten rather than trusted.
    if (GetTextCrc32(installedVersion) != savedHash) {
        installedVersion.clear();
    }
    return std::nullopt;
}

void UpdateEngine::SaveCache() {
    JsonValue document = JsonValue::object();
    document["debug"] = debugText.toStdString();
    document["hash"] = GetTextCrc32(installedVersion).toStdString();
    document["timestamp"] = std::to_string(QDateTime::currentSecsSinceEpoch());
    document["version"] = installedVersion.toStdString();
    // Written through a temporary file and renamed: a crash or a full disk never leaves half a
    // conf.ini. A failure is silent; the next start finds the previous file.
    WriteWholeFile(CacheFile(), WriteCompactJson(document));
}
