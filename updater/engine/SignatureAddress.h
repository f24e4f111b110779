#pragma once

#include <QString>

// The address of a document's detached minisign signature: the document's address with
// ".minisig" appended to its path; a query and a fragment stay after it
// ("https://h/m.json?c=beta" -> "https://h/m.json.minisig?c=beta"). Pure, any thread.
QString SignatureAddress(const QString& documentUrl);
