#pragma once

#include <curl/curl.h>

// One easy handle for one transfer, released when the object goes out of scope. It comes with
// the options every request of the updater shares: user agent "QuorvixUpdater", redirects
// followed (http and https only, at most 20), no signals, default certificate checks, and the
// calling thread's connection pool, so consecutive transfers of a thread reuse connections,
// DNS answers and TLS sessions.
//
// A thread's pool lives until the thread ends. Only its own thread ever touches it: libcurl's
// shared connection cache cannot be used by two threads at once.
class TransferHandle {
public:
    TransferHandle();
    ~TransferHandle();
    TransferHandle(const TransferHandle&) = delete;
    TransferHandle& operator=(const TransferHandle&) = delete;

    // Null when libcurl could not create a handle.
    CURL* get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    CURL* handle_ = nullptr;
};
