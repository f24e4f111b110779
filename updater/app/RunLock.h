#pragma once

#include <QString>

// One run per application directory: an advisory lock (flock) on the updater's directory
// itself, so no file is made for it and a lock left by a killed process is gone with that
// process. The descriptor is opened close-on-exec: a program the updater starts (the main
// program, the temporary copy) never inherits the lock; each updater of a hand-over takes it
// itself. Not thread-safe; one object per process, on the main thread.
class RunLock {
public:
    enum class Result {
        Held,         // this process holds the lock now
        Busy,         // another process holds it (TryLock only)
        Unavailable,  // the directory cannot be opened or locked here: go on without it
    };

    RunLock() = default;
    ~RunLock();  // releases the lock
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Takes the lock on directory without waiting.
    Result TryLock(const QString& directory);
    // Takes the lock on directory, waiting while another process holds it.
    Result Wait(const QString& directory);
    // Gives the lock back (nothing when not held).
    void Release();

private:
    Result Lock(const QString& directory, bool wait);
    int fd_ = -1;
};
