#pragma once

#include <QString>
#include <cstdint>

#include "updater/texts/UserLanguage.h"

// The updater's fixed catalogue of user-visible texts in English, simplified Chinese,
// traditional Chinese and Japanese, looked up by a language-free text id such as
// "TEXT_ERROR_CAPTION". Texts with arguments are printf-style formats (see TextFormat.h).
//
// The catalogue is built on the first lookup under a thread-safe one-time initialisation and is
// read-only afterwards, so every function here may be called from any thread at any time.

// The text for textId in the user's interface language (UserLanguageId()). "" when the
// catalogue does not hold the id in that language; there is no fallback to English.
QString GetText(const QString& textId);

// The text for textId in the language languageId selects: a text common to every language
// (key "ALL_" + id) first; otherwise 0x0804 -> simplified Chinese, any other Chinese identifier
// (primary language 0x04) -> traditional Chinese, Japanese (0x11) -> Japanese, anything else ->
// English. Ids compare exactly (case-sensitive); "" for an unknown id. Pure.
QString GetTextForLanguage(uint16_t languageId, const QString& textId);
