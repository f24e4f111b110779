#pragma once
// Verifies a document against a minisign signature with libsodium (Ed25519; BLAKE2b-512 for
// prehashed signatures). Pure; callable from any thread.

#include <QByteArray>

#include "updater/engine/MinisignFormat.h"

// True when the signature was made by `key` (same key id) over exactly `document`, and its
// global signature covers the signature and the trusted comment as read.
bool VerifyMinisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                    const QByteArray& document);
