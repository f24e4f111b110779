#pragma once

#include <QString>
#include <optional>

#include "updater/app/UserMessage.h"

// The file steps of the self-replacement on explicit paths. Main thread, before any other
// thread of the program exists. Every wait goes through Pause (1000 ms each).

// The copy's steps: writes a copy of copyPath beside targetPath, with targetPath's permission
// bits, and renames it over targetPath (up to five attempts, a pause after each), so a complete
// updater, old or new, is always in place. A missing target gets the copy at once (up to five
// attempts, a pause after each). nullopt on success; otherwise the message to show: caption mark
// " #1" when the old target cannot be replaced, " #2" when the new one cannot be written.
std::optional<UserMessage> ReplaceWithCopy(const QString& copyPath, const QString& targetPath);

// Waits for copyPath to vanish (tests at about 0, 1, 2, 3 and 4 pauses); after four pauses it
// ends the processes running from copyPath and deletes the file. nullopt once the file is gone;
// otherwise the " #2" message naming copyPath.
std::optional<UserMessage> RemoveLeftoverCopy(const QString& copyPath);

// True for a name that stays inside the updater's directory and is not the temporary copy: no
// separator, not "." or "..", not empty, not "TempUpdater.exe".
bool IsReplaceableName(const QString& name);
