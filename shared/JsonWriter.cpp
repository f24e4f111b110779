/*
 * Produces the compact written form by walking a JSON value recursively. AppendValue picks a
 * branch by the value's kind and sends every key and string through AppendString. AppendString
 * re-encodes non-ASCII text and hands each resulting byte to AppendEscapedAscii. Object members
 * are written in the order MembersInUtf16Order returns, not the order the object stores them in,
 * so equal values give equal bytes. WriteFileList builds a value of the file-list shape and writes
 * it with the same code.
 */
#include "shared/JsonWriter.h"

#include "shared/JsonKeyOrder.h"

#include <algorithm>

namespace {

void AppendEscapedAscii(QByteArray& out, char c) {
    static const char kHex[] = "0123456789ABCDEF";
    switch (c) {
        case '"':
            out.append("\\\"");
            return;
        case '\\':
            out.append("\\\\");
            return;
        case '\b':
            out.append("\\b");
            return;
        case '\t':
            out.append("\\t");
            return;
        case '\n':
            out.append("\\n");
            return;
        case '\f':
            out.append("\\f");
            return;
        case '\r':
            out.append("\\r");
            return;
        default:
            break;
    }
    // Cast first: char may be signed, and a negative value would pass the below-0x20 test and
    // index kHex outside its range.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
        out.append("\\u00");
        out.append(kHex[byte >> 4]);
        out.append(kHex[byte & 0xF]);
    } else {
        out.append(c);
    }
}

void AppendString(QByteArray& out, const std::string& text) {
    // Only ASCII is escaped; anything else goes through a decode/encode so that the output is
    // well-formed UTF-8 whatever the value holds.
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // fromRawData does not copy, which holds here because text outlives clean within this call.
    // The non-ASCII path goes through QString so that ill-formed sequences come back as U+FFFD.
    const QByteArray clean = ascii
                                 ? QByteArray::fromRawData(text.data(), qsizetype(text.size()))
                                 : QString::fromUtf8(text.data(), qsizetype(text.size())).toUtf8();
    out.append('"');
    for (const char c : clean) {
        AppendEscapedAscii(out, c);
    }
    out.append('"');
}

void AppendValue(QByteArray& out, const JsonValue& value) {
    switch (value.type()) {
        case JsonValue::value_t::object: {
            out.append('{');
            // The flag puts a comma before every member except the first; the array branch below
            // does the same.
            bool first = true;
            for (const auto* member :
                 MembersInUtf16Order(value.get_ref<const JsonValue::object_t&>())) {
                if (!first) {
                    out.append(',');
                }
                first = false;
                // Keys are escaped exactly like string values.
                AppendString(out, member->first);
                out.append(':');
                AppendValue(out, member->second);
            }
            out.append('}');
            return;
        }
        case JsonValue::value_t::array: {
            out.append('[');
            bool first = true;
            for (const auto& element : value) {
                if (!first) {
                    out.append(',');
                }
                first = false;
                AppendValue(out, element);
            }
            out.append(']');
            return;
        }
        case JsonValue::value_t::string:
            AppendString(out, value.get_ref<const JsonValue::string_t&>());
            return;
        case JsonValue::value_t::boolean:
        case JsonValue::value_t::number_integer:
        case JsonValue::value_t::number_unsigned:
        case JsonValue::value_t::number_float:
            // nlohmann's own text for these (shortest round-trip floats; NaN/inf become null).
            out.append(QByteArray::fromStdString(value.dump()));
            return;
        default:  // null, and kinds JSON text cannot hold (binary, discarded)
            out.append("null");
            return;
    }
}

}  // namespace

QByteArray WriteCompactJson(const JsonValue& value) {
    QByteArray out;
    AppendValue(out, value);
    return out;
}

QByteArray WriteFileList(const std::vector<FileEntry>& entries, Sha256Member sha256) {
    JsonValue files;  // stays null when there is no entry
    for (const auto& entry : entries) {
        // The writer sorts members itself, so the order written here does not affect the output;
        // toStdString yields UTF-8.
        JsonValue object = JsonValue::object(
            {{"hash", entry.hash.toStdString()}, {"name", entry.name.toStdString()}});
        if (sha256 == Sha256Member::Write) {
            // A digest that is not known is an empty QString, which is written as "".
            object["sha256"] = entry.sha256.toStdString();
        }
        // push_back on a null value first makes it an array, so the first entry turns files from
        // null into a list.
        files.push_back(std::move(object));
    }
    return WriteCompactJson(JsonValue::object({{"files", std::move(files)}}));
}
