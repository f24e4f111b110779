#pragma once
// The values the updater takes from a parsed manifest, under JsonReader's member and text
// rules. One reading for the updater and for the checker's verify, so both accept and refuse
// the same manifests. Pure; callable from any thread; nothing throws.
//
//   ManifestValues values = ReadManifestValues(ParseJsonText(text).value_or(JsonValue()));
//   if (values.title) { /* show it, even when the manifest is refused afterwards */ }
//   if (!values.ok) { /* the manifest is unusable */ }

#include <QString>
#include <optional>

#include "shared/JsonReader.h"

struct ManifestValues {
    bool ok = false;  // `latest` is there and not null; main, url, mirror and version read as text
    QString mainProgram;  // "main"
    QString version;      // latest.version
    QString fileListUrl;  // latest.url (may be empty)
    QString mirror;       // latest.mirror
    // "title" and "help" when they are strings. Read before latest's values, so a manifest that
    // fails only there still has them (the updater shows the title it got that far).
    std::optional<QString> title;
    std::optional<QString> help;
};

ManifestValues ReadManifestValues(const JsonValue& manifest);
