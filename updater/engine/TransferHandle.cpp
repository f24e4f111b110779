#include "updater/engine/TransferHandle.h"

namespace {

// The connections, DNS answers and TLS sessions that one thread's transfers leave behind.
class ThreadConnectionPool {
public:
    ThreadConnectionPool() {
        // Reference-counted and thread-safe in this libcurl: a no-op cost when the front end
        // already initialised, and correct when a transfer comes first (tests, tools).
        curl_global_init(CURL_GLOBAL_ALL);
        share_ = curl_share_init();
        if (share_ != nullptr) {
            curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
            curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
            curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        }
    }
    ~ThreadConnectionPool() {
        if (share_ != nullptr) curl_share_cleanup(share_);
    }
    ThreadConnectionPool(const ThreadConnectionPool&) = delete;
    ThreadConnectionPool& operator=(const ThreadConnectionPool&) = delete;

    CURLSH* share() const { return share_; }

private:
    CURLSH* share_ = nullptr;
};

CURLSH* ThreadShare() {
    thread_local ThreadConnectionPool pool;
    return pool.share();
}

}  // namespace

TransferHandle::TransferHandle() {
    CURLSH* share = ThreadShare();
    handle_ = curl_easy_init();
    if (handle_ == nullptr) return;
    if (share != nullptr) curl_easy_setopt(handle_, CURLOPT_SHARE, share);
    curl_easy_setopt(handle_, CURLOPT_USERAGENT, "QuorvixUpdater");
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
    // A redirect loop would otherwise hold the update forever.
    curl_easy_setopt(handle_, CURLOPT_MAXREDIRS, 20L);
    // Addresses come from documents on the network: never let one reach a local file or
    // another protocol.
    curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
}

TransferHandle::~TransferHandle() {
    if (handle_ != nullptr) curl_easy_cleanup(handle_);
}
