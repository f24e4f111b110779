/*
 * Parses untrusted JSON text into nlohmann values and reads them tolerantly: missing and null
 * members read as empty, numbers read as text, and a file list may be an array or an object of
 * entries. ParseJsonText guards the parser with a byte-order-mark test and a nesting limit and
 * turns exceptions into an error text; ReadMember and ReadAsText are the building blocks ReadEntry
 * uses for each file-list entry.
 */
#include "shared/JsonReader.h"

#include "shared/JsonKeyOrder.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace {

// Our documents nest three levels deep. Copying and comparing nlohmann values recurses, so a
// hostile document nested thousands of levels deep would overflow the stack later on.
constexpr int kMaxNesting = 256;

// True when the UTF-8 JSON text opens more than kMaxNesting arrays/objects at once.
bool NestsTooDeeply(const QByteArray& utf8) {
    // Counts brackets outside strings only; inString and escaped make a quoted "[" or an escaped
    // quote inside a string leave the depth unchanged, so ["[["] reaches depth 1.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : utf8) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Stops at the first bracket that opens level 257, without scanning further.
            if (++depth > kMaxNesting) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

bool IsSha256Text(const std::string& text) {
    // Upper-case hex digits fail this test.
    return text.size() == 64 && std::all_of(text.cbegin(), text.cend(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// `sha256`: absent, null or "" (the checker's mark of a file it could not read) gives "";
// anything else but 64 lower-case hex digits is unusable.
std::optional<QString> ReadSha256(const JsonValue& entry) {
    const auto found = entry.find("sha256");
    if (found == entry.end() || found->is_null() ||
        (found->is_string() && found->get_ref<const JsonValue::string_t&>().empty())) {
        return QString();
    }
    // A number, or text such as upper-case hex, makes the whole entry unreadable, and with it the
    // whole file list.
    if (!found->is_string() || !IsSha256Text(found->get_ref<const JsonValue::string_t&>())) {
        return std::nullopt;
    }
    const auto& text = found->get_ref<const JsonValue::string_t&>();
    // Latin-1 conversion suffices because the text was just shown to be ASCII hex.
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

std::optional<FileEntry> ReadEntry(const JsonValue& entry) {
    // A null element reads as an entry with empty name and hash.
    if (entry.is_null()) {
        return FileEntry{};
    }
    if (!entry.is_object()) {
        return std::nullopt;
    }
    const auto name = ReadMember(entry, "name");
    const auto hash = ReadMember(entry, "hash");
    // A missing member arrives as null and reads as "", so only a boolean, array or object name or
    // hash makes the entry fail.
    std::optional<QString> nameText = name ? ReadAsText(*name) : std::nullopt;
    std::optional<QString> hashText = hash ? ReadAsText(*hash) : std::nullopt;
    const std::optional<QString> sha256 = ReadSha256(entry);
    if (!nameText || !hashText || !sha256) {
        return std::nullopt;
    }
    return FileEntry{*nameText, *hashText, *sha256};
}

}  // namespace

std::optional<JsonValue> ParseJsonText(const QString& text, QString* errorDescription) {
    // A leading byte-order mark is refused outright rather than skipped.
    if (text.startsWith(QChar(0xFEFF))) {
        if (errorDescription) {
            *errorDescription = QStringLiteral("unexpected byte-order mark at the start");
        }
        return std::nullopt;
    }
    // One UTF-8 copy serves both the nesting scan and the parser.
    const QByteArray utf8 = text.toUtf8();
    if (NestsTooDeeply(utf8)) {
        if (errorDescription) {
            *errorDescription =
                QStringLiteral("document nested more than %1 levels deep").arg(kMaxNesting);
        }
        return std::nullopt;
    }
    try {
        return JsonValue::parse(utf8.cbegin(), utf8.cend());
    } catch (const JsonValue::exception& error) {
        if (errorDescription) {
            *errorDescription = QString::fromUtf8(error.what());
        }
    } catch (const std::exception& error) {  // e.g. bad_alloc on a huge document
        if (errorDescription) {
            *errorDescription = QString::fromUtf8(error.what());
        }
    }
    return std::nullopt;
}

std::optional<JsonValue> ReadMember(const JsonValue& value, const char* key) {
    // A null value reads as an object whose every member is null, so chained lookups through a
    // missing object still succeed.
    if (value.is_null()) {
        return JsonValue();
    }
    if (!value.is_object()) {
        return std::nullopt;
    }
    const auto found = value.find(key);
    if (found == value.end()) {
        return JsonValue();
    }
    return *found;
}

std::optional<QString> ReadAsText(const JsonValue& value) {
    switch (value.type()) {
        case JsonValue::value_t::string: {
            const auto& text = value.get_ref<const JsonValue::string_t&>();
            return QString::fromUtf8(text.data(), qsizetype(text.size()));
        }
        case JsonValue::value_t::number_integer:
            return QString::number(value.get<JsonValue::number_integer_t>());
        case JsonValue::value_t::number_unsigned:
            return QString::number(value.get<JsonValue::number_unsigned_t>());
        case JsonValue::value_t::number_float: {
            // A default stream: six significant digits, shortest of fixed and scientific.
            std::ostringstream stream;
            stream.imbue(std::locale::classic());
            // The classic locale keeps '.' as the decimal point; for example 1.5 gives "1.5" and
            // 1234567.0 gives "1.23457e+06".
            stream << value.get<JsonValue::number_float_t>();
            return QString::fromStdString(stream.str());
        }
        case JsonValue::value_t::null:
            return QString();
        default:
            return std::nullopt;
    }
}

bool IsJsonString(const JsonValue& value) {
    return value.is_string();
}

std::optional<std::vector<FileEntry>> ReadFileEntries(const JsonValue& document) {
    if (!document.is_object()) {
        return std::nullopt;
    }
    // Looked up in place: the list may be large, a copy would be wasted.
    const auto found = document.find("files");
    std::vector<FileEntry> entries;
    // No files member, or a null one, is an empty list rather than a failure.
    if (found == document.end() || found->is_null()) {
        return entries;
    }
    const JsonValue* files = &*found;
    if (files->is_array()) {
        entries.reserve(files->size());
        for (const auto& element : *files) {
            auto entry = ReadEntry(element);
            if (!entry) {
                // One unreadable entry rejects the whole list, not just itself.
                return std::nullopt;
            }
            entries.push_back(std::move(*entry));
        }
        return entries;
    }
    if (files->is_object()) {
        // The object's own order is by UTF-8 bytes; ours is by UTF-16 code units.
        const auto members = MembersInUtf16Order(files->get_ref<const JsonValue::object_t&>());
        entries.reserve(members.size());
        for (const auto* member : members) {
            // Only the member values are read; the object's keys serve just for the order, and
            // each name comes from its entry.
            auto entry = ReadEntry(member->second);
            if (!entry) {
                return std::nullopt;
            }
            entries.push_back(std::move(*entry));
        }
        return entries;
    }
    // Any other type for files, such as a string or a number, is not a file list.
    return std::nullopt;
}
