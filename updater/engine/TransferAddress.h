#pragma once

#include <QByteArray>
#include <QString>

// The text handed to libcurl for an address: a scheme followed by one (or three) slashes gets
// exactly two, the result goes through CanonicalizeUrl (whose failure leaves it as it was) and
// is converted to UTF-8. False, with `address` unchanged, when the conversion fails.
// Callable from any thread.
bool TransferAddress(const QString& url, QByteArray& address);
