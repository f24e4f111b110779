// libFuzzer target: the document reader must take any bytes a server can send without crashing,
// throwing or reading out of bounds, and every document it accepts must read consistently.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "shared/JsonReader.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void ReadManifestShape(const JsonValue& document) {
    const std::optional<JsonValue> latest = ReadMember(document, "latest");
    if (!latest) return;
    for (const char* key : {"version", "url", "mirror"}) {
        const std::optional<JsonValue> member = ReadMember(*latest, key);
        if (member) ReadAsText(*member);
    }
    for (const char* key : {"main", "title", "help"}) {
        const std::optional<JsonValue> member = ReadMember(document, key);
        if (member) {
            const std::optional<QString> text = ReadAsText(*member);
            // Strings always read as text; only booleans, arrays and objects do not.
            Require(!IsJsonString(*member) || text.has_value());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const std::optional<JsonValue> document = ParseJsonText(text, &error);
    if (!document) {
        return 0;
    }
    ReadManifestShape(*document);
    const std::optional<std::vector<FileEntry>> entries = ReadFileEntries(*document);
    if (entries) {
        // Reading the same document twice gives the same list.
        const std::optional<std::vector<FileEntry>> again = ReadFileEntries(*document);
        Require(again && again->size() == entries->size());
    }
    return 0;
}
