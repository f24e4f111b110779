#include "updater/engine/ManifestValues.h"

namespace {

// Reads `key` of `object` as text; false when the document has the wrong shape there.
bool ReadText(const JsonValue& object, const char* key, QString& out) {
    const std::optional<JsonValue> member = ReadMember(object, key);
    const std::optional<QString> text = member ? ReadAsText(*member) : std::nullopt;
    if (text) {
        out = *text;
    }
    return text.has_value();
}

std::optional<QString> ReadString(const JsonValue& object, const char* key) {
    const std::optional<JsonValue> member = ReadMember(object, key);
    if (!member || !IsJsonString(*member)) {
        return std::nullopt;
    }
    return ReadAsText(*member);
}

}  // namespace

ManifestValues ReadManifestValues(const JsonValue& manifest) {
    ManifestValues values;
    const std::optional<JsonValue> latest = ReadMember(manifest, "latest");
    if (!latest || latest->is_null()) {
        return values;
    }
    if (!ReadText(manifest, "main", values.mainProgram)) {
        return values;
    }
    // Reached only with an object manifest, where a member lookup always answers.
    if (!ReadMember(manifest, "title")) {
        return values;
    }
    values.title = ReadString(manifest, "title");
    values.help = ReadString(manifest, "help");
    values.ok = ReadText(*latest, "url", values.fileListUrl) &&
                ReadText(*latest, "mirror", values.mirror) &&
                ReadText(*latest, "version", values.version);
    return values;
}
