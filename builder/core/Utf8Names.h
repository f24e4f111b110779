#pragma once
// File names as the file system hands them over: bytes that are meant to be UTF-8. A list can
// only carry names that are well-formed UTF-8; the others are shown to the user escaped.

#include <QByteArray>
#include <QString>

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most
// U+10FFFF). Pure, any thread.
bool IsWellFormedUtf8(const QByteArray& bytes);

// Readable form of a name that may be ill-formed: well-formed sequences as themselves, every
// other byte as \xNN (upper-case hex); a backslash is written \\ so the result is unambiguous.
QString EscapeFileName(const QByteArray& bytes);
