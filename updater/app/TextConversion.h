#pragma once

#include <QByteArray>
#include <QString>

// UTF-16 <-> UTF-8 at the borders (documents, transfer arguments). Both stop at the first NUL
// and turn ill-formed input (unpaired surrogates, malformed UTF-8) into U+FFFD instead of
// rejecting it. True on success; on false the output is unchanged. Callable from any thread.
bool WideToUtf8(const QString& in, QByteArray& out);
bool Utf8ToWide(QByteArray in, QString& out);
