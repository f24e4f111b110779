#include "updater/engine/Transfers.h"

#include <QFile>
#include <algorithm>
#include <memory>
#include <new>

#include "shared/Crc32.h"
#include "shared/Sha256Stream.h"
#include "updater/app/UpdaterState.h"
#include "updater/engine/TransferAddress.h"
#include "updater/engine/TransferHandle.h"
#include "updater/engine/TransferLimits.h"

namespace {

// Below 30 bytes per second for 5 seconds a transfer is taken as stalled (result 28).
constexpr long kLowSpeedLimit = 30;
constexpr long kLowSpeedTime = 5;
// The result when the local file cannot be created (no request is sent then).
constexpr int kFileNotCreated = 36;
// A file download answered with this HTTP status or above fails with the status as its result.
constexpr long kFirstErrorStatus = 400;

// Where a document's body goes, and why the last block was refused.
struct DocumentSink {
    QByteArray* body = nullptr;
    qint64 limit = 0;
    bool tooLarge = false;
    bool outOfMemory = false;
};

size_t AppendToBuffer(char* data, size_t size, size_t count, void* sinkData) {
    auto* sink = static_cast<DocumentSink*>(sinkData);
    const qint64 length = static_cast<qint64>(size * count);
    // A server without a Content-Length is stopped here, before it can exhaust the memory.
    if (length > sink->limit - sink->body->size()) {
        sink->tooLarge = true;
        return 0;
    }
    // An exception must not cross libcurl's C frames; refusing the block ends the transfer.
    try {
        sink->body->append(data, length);
    } catch (const std::bad_alloc&) {
        sink->outOfMemory = true;
        return 0;
    }
    return size * count;
}

// Where a file's body goes: the file, and the running hashes of what was written to it.
struct FileSink {
    QFile* file = nullptr;
    ContentDigests* digests = nullptr;
    Sha256Stream* sha256 = nullptr;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* sinkData) {
    auto* sink = static_cast<FileSink*>(sinkData);
    const qint64 length = static_cast<qint64>(size * count);
    // Answering less than was given makes libcurl stop with CURLE_WRITE_ERROR: a full disk must
    // not end as a successful download of a truncated file.
    if (sink->file->write(data, length) != length) {
        return 0;
    }
    // Hashed while it passes, so the check costs no second read of the file.
    if (sink->digests != nullptr) {
        sink->digests->crc = FastCrc32(sink->digests->crc, data, size * count);
    }
    if (sink->sha256 != nullptr) {
        sink->sha256->Add(data, size * count);
    }
    return size * count;
}

// libcurl reports a total of 0 until the length is known (and throughout without one).
double TransferPercent(curl_off_t received, curl_off_t total) {
    if (total <= 0) return 0.0;
    return std::clamp(100.0 * static_cast<double>(received) / static_cast<double>(total), 0.0,
                      100.0);
}

int OnTransferProgress(void* handle, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t,
                       curl_off_t) {
    UpdaterState& state = UpdaterState::Instance();
    curl_off_t speed = 0;
    if (curl_easy_getinfo(static_cast<CURL*>(handle), CURLINFO_SPEED_DOWNLOAD_T, &speed) ==
        CURLE_OK) {
        state.downloadSpeed.store(static_cast<double>(speed));
    }
    // Sequentially consistent: one whole 64-bit store with a full fence, read by the window.
    state.filePercent.store(TransferPercent(downloaded, downloadTotal));
    return 0;
}

}  // namespace

int FetchToMemory(const QString& url, QByteArray& body) {
    TransferHandle transfer;
    if (!transfer) return -1;
    QByteArray address;
    if (!TransferAddress(url, address)) return -1;

    body.clear();
    const TransferLimits limits = GetTransferLimits();
    DocumentSink sink{&body, limits.documentBytes};
    CURL* handle = transfer.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendToBuffer);
    // An announced length over the bound is refused before the body is read.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(limits.documentBytes));
    // A server that stops answering, or one that trickles just above the low-speed rule, must
    // not hold the update (or the check) forever.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedLimit);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kLowSpeedTime);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.documentMilliseconds));
    const int result = curl_easy_perform(handle);
    if (sink.tooLarge) {
        body.clear();
        return CURLE_FILESIZE_EXCEEDED;
    }
    if (sink.outOfMemory) {
        body.clear();
        return CURLE_OUT_OF_MEMORY;
    }
    return result;
}

int DownloadToFile(const QString& url, const QString& filePath, bool reportProgress) {
    return DownloadToFile(url, filePath, reportProgress, nullptr);
}

int DownloadToFile(const QString& url, const QString& filePath, bool reportProgress,
                   ContentDigests* digests) {
    std::unique_ptr<Sha256Stream> sha256;
    if (digests != nullptr) {
        digests->crc = 0;
        digests->sha256.clear();
        if (digests->withSha256) sha256 = std::make_unique<Sha256Stream>();
    }
    TransferHandle transfer;
    if (!transfer) return -1;
    // Unbuffered: every block goes straight to the disk, so a write error shows at once.
    QFile file(filePath);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered)) {
        return kFileNotCreated;
    }
    // A failed conversion leaves the address empty: libcurl then reports it as malformed.
    QByteArray address;
    TransferAddress(url, address);

    CURL* handle = transfer.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedLimit);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kLowSpeedTime);
    FileSink sink{&file, digests, sha256.get()};
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteToFile);
    if (reportProgress) {
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnTransferProgress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, handle);
    }
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip");
    // An error page must never become the file: the transfer stops at the status line.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);

    int result = curl_easy_perform(handle);
    if (result == CURLE_HTTP_RETURNED_ERROR) {
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        if (status >= kFirstErrorStatus) result = static_cast<int>(status);
    }
    file.close();
    if (result == CURLE_OK && file.error() != QFileDevice::NoError) result = CURLE_WRITE_ERROR;
    if (result == CURLE_OK && reportProgress) UpdaterState::Instance().filePercent.store(100.0);
    if (result == CURLE_OK && sha256) digests->sha256 = sha256->HexResult();
    return result;
}
