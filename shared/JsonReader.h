#pragma once
// Reading of the manifest and file-list documents: parsing plus the lookup and text rules that
// hold throughout both programs. Pure functions, callable from any thread; nothing throws.
//
//   auto document = ParseJsonText(QString::fromUtf8(body), &error);
//   auto latest = document ? ReadMember(*document, "latest") : std::nullopt;
//   auto version = latest ? ReadMember(*latest, "version") : std::nullopt;
//   std::optional<QString> text = version ? ReadAsText(*version) : std::nullopt;
//   // nullopt anywhere: the document is unusable

#include "shared/FileEntry.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>
#include <vector>

using JsonValue = nlohmann::json;

// Parses a document already decoded to UTF-16. A leading U+FEFF makes it unreadable. Note that
// QString::fromUtf8 silently drops a leading UTF-8 byte-order mark; decode with
// QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom) to keep it.
// Duplicate keys: the last one wins. On failure returns nullopt and, when given, fills
// *errorDescription with the parser's text.
std::optional<JsonValue> ParseJsonText(const QString& text, QString* errorDescription = nullptr);

// Member lookup (key in UTF-8): absent -> null, member of null -> null, member of any other
// non-object -> nullopt.
std::optional<JsonValue> ReadMember(const JsonValue& value, const char* key);

// Reading as text: a string gives its characters, an integer its decimal digits, a floating
// number six significant digits as a default C++ stream writes it (2.5 -> "2.5",
// 1e20 -> "1e+20"), null gives ""; a boolean, array or object -> nullopt.
std::optional<QString> ReadAsText(const JsonValue& value);

bool IsJsonString(const JsonValue& value);

// The entries of a file-list document's `files`: an array, an object (its values in ascending
// key order by UTF-16 code unit) or null/absent (no entries). Each entry is an object whose
// `name` and `hash` read as text and whose `sha256`, when present and not null or "", is a string
// of 64 lower-case hex digits; or null (an empty entry). Anything else, or a document that is not
// an object (null included), -> nullopt.
std::optional<std::vector<FileEntry>> ReadFileEntries(const JsonValue& document);
