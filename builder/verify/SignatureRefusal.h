#pragma once
// Why a document the updater's FetchDocument refused under a key was refused, in words for the
// publisher. Only the wording: the decision stays FetchDocument's. Fetches the signature again.
// Blocking; callable from any thread, not from inside a libcurl callback.
//
//   if (fetched.refused) print("... " + WhySignatureRefused(url, kind, key, fetched.body));

#include <QByteArray>
#include <QString>

#include "updater/engine/DocumentFetch.h"

// "its signature URL.minisig is missing (HTTP 404)", "... was made by another key", and so on.
QString WhySignatureRefused(const QString& url, DocumentKind kind, const MinisignPublicKey& key,
                            const QByteArray& document);
