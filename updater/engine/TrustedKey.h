#pragma once
// The installation's trusted publisher key: QuorvixUpdater.pub beside the updater, in minisign's
// public key format. Its presence turns signature checking on.

#include <QString>
#include <optional>

#include "updater/engine/MinisignFormat.h"

struct TrustedKey {
    enum State { Absent, Loaded, Unusable };
    State state = Absent;   // Unusable: the file is there but cannot be read as a key
    MinisignPublicKey key;  // when Loaded
};

// Reads the key file at `path`. Nothing there: Absent. Any thing there that is not a readable
// minisign public key (a directory, an unreadable or malformed file): Unusable, so a damaged
// key never quietly turns checking off. Any thread.
TrustedKey LoadTrustedKey(const QString& path);
