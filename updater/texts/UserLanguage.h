#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// The user's interface language as a 16-bit Windows language identifier (primary language in
// the low 10 bits, sublanguage in the high 6 bits), which is what the text catalogue's language
// rule is written against.

// Maps locale names in order of preference ("zh_CN.UTF-8", "zh-Hant-TW", "ja", "en_US") to a
// language identifier. The first name in a language the catalogue holds decides (English, C and
// POSIX included); names in other languages are skipped, as gettext skips languages it has no
// translation for. Nothing usable gives 0x0409 (English, United States).
//   zh_CN, zh_Hans, zh -> 0x0804   zh_TW, zh_Hant -> 0x0404   zh_HK -> 0x0C04
//   zh_SG -> 0x1004                zh_MO -> 0x1404            ja*   -> 0x0411
// Pure; any thread.
uint16_t LanguageIdFromUiLanguages(const QStringList& uiLanguages);

// The locale names that message lookup uses, from the values of LANGUAGE, LC_ALL, LC_MESSAGES
// and LANG (empty = unset): the colon-separated LANGUAGE list when set, otherwise the first set
// one of LC_ALL, LC_MESSAGES, LANG; an empty list when none is set. Pure; any thread.
QStringList UiLanguagesFromEnvironment(const QString& language, const QString& lcAll,
                                       const QString& lcMessages, const QString& lang);

// LanguageIdFromUiLanguages of this process's environment, read on the first call (thread-safe)
// and kept for the life of the process.
uint16_t UserLanguageId();
