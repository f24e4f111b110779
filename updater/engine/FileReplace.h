#pragma once
// Putting a downloaded file in place without ever losing the old one: the new file is renamed
// over the old in one step, on the destination's file system (a file from another file system
// is first copied beside the destination, whenever the rename reports EXDEV). A failed step
// leaves the old file as it was.

#include <QString>

struct ReplaceResult {
    enum Kind {
        Replaced,
        AttemptsRanOut,  // something stayed at the destination through every attempt
        MoveFailed,      // the new file could not be brought to the destination
    };
    Kind kind = Replaced;
    QString errorText;  // the system's text for the failure that ended the attempts
};

// Moves `newFile` to `destination` (whose directories must exist). An existing destination is
// tried up to seven times, with a Pause of 500 ms after each failed attempt. The installed file
// keeps the permission bits of the file it replaces; a new file gets execute bits when it starts
// with "#!" or the ELF magic; `executable` always adds them. On success `newFile` is gone.
// Runs on the calling thread; blocks through the pauses.
ReplaceResult ReplaceFile(const QString& newFile, const QString& destination, bool executable);
