#pragma once
// Where the manifest and the file list enter the updater: one fetch that, when the installation
// trusts a publisher key, also fetches the document's detached signature (SignatureAddress) and
// verifies the document's exact bytes before anything reads them.
//
//   DocumentTrust trust{key, ReadAcceptedTimestamp(file)};
//   FetchedDocument manifest = FetchDocument(url, DocumentKind::Manifest, trust);
//   if (manifest.result != 0) { /* transfer failed */ }
//   else if (manifest.refused) { /* signature missing, malformed, wrong or replayed */ }
//   else { /* parse manifest.body; manifest.signedAt is its trusted time (0 without a key) */ }
//
// Blocking, on the calling thread; callable from any thread (see Transfers.h).

#include <QByteArray>
#include <QString>
#include <optional>

#include "updater/engine/MinisignFormat.h"

struct DocumentTrust {
    std::optional<MinisignPublicKey> key;  // none: documents are taken as they arrive
    qint64 newestManifestTime = 0;         // a manifest signed earlier than this is refused
};

enum class DocumentKind { Manifest, FileList };

struct FetchedDocument {
    int result = 0;        // FetchToMemory's result for the document itself
    QByteArray body;       // the document's bytes
    bool refused = false;  // with a key only: the document must not be read
    qint64 signedAt = 0;   // the signature's trusted timestamp, when verified and given
};

// With a key, the document is refused unless its signature arrives (an HTTP error page is no
// signature), parses, names the key's id and verifies over the body, and, for a manifest, its
// trusted comment carries a timestamp no earlier than trust.newestManifestTime (an equal one is
// the same release checked again). A failed transfer of the document is reported as its result
// and no signature is fetched.
FetchedDocument FetchDocument(const QString& url, DocumentKind kind, const DocumentTrust& trust);
