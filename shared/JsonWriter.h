#pragma once
// The exact compact written form of our documents (file lists, difference documents, conf.ini).
// Pure functions, callable from any thread; nothing throws.
//
//   WriteFileList({{"bin/app.exe", "CBF43926"}})
//       == R"({"files":[{"hash":"CBF43926","name":"bin/app.exe"}]})"

#include "shared/FileEntry.h"
#include "shared/JsonReader.h"

#include <QByteArray>

#include <vector>

// UTF-8 without byte-order mark or trailing line break; no blank outside strings; members sorted
// by their keys' UTF-16 code units; in strings `"` and `\` are escaped, backspace, tab, line
// feed, form feed and carriage return use their two-character escapes, other characters below
// U+0020 are \u00XX with upper-case hex, everything else (`/` and non-ASCII included) is written
// as itself. Ill-formed UTF-8 inside a string is written as U+FFFD.
QByteArray WriteCompactJson(const JsonValue& value);

// Whether entries carry their "sha256" member. Without it a list is exactly what it always was.
enum class Sha256Member { Omit, Write };

// {"files":[{"hash":…,"name":…},…]} in the given order; {"files":null} when empty. With
// Sha256Member::Write every entry also has "sha256" (after "name": members stay sorted), ""
// for a file whose digest is unknown.
QByteArray WriteFileList(const std::vector<FileEntry>& entries,
                         Sha256Member sha256 = Sha256Member::Omit);
