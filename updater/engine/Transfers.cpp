#include "updater/engine/Transfers.h"

#include <QFile>
#include <algorithm>

#include "updater/app/UpdaterState.h"
#include "updater/engine/TransferAddress.h"
#include "updater/engine/TransferHandle.h"

namespace {

// Below 30 bytes per second for 5 seconds a transfer is taken as stalled (result 28).
constexpr long kLowSpeedLimit = 30;
constexpr long kLowSpeedTime = 5;
// The result when the local file cannot be created (no request is sent then).
constexpr int kFileNotCreated = 36;

size_t AppendToBuffer(char* data, size_t size, size_t count, void* buffer) {
    static_cast<QByteArray*>(buffer)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
    const qint64 length = static_cast<qint64>(size * count);
    // Answering less than was given makes libcurl stop with CURLE_WRITE_ERROR: a full disk must
    // not end as a successful download of a truncated file.
    return static_cast<QFile*>(file)->write(data, length) == length ? size * count : 0;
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
    CURL* handle = transfer.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendToBuffer);
    // A server that stops answering must not hold the update (or the check) forever.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedLimit);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kLowSpeedTime);
    return curl_easy_perform(handle);
}

int DownloadToFile(const QString& url, const QString& filePath, bool reportProgress) {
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
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &file);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteToFile);
    if (reportProgress) {
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnTransferProgress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, handle);
    }
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip");

    int result = curl_easy_perform(handle);
    file.close();
    if (result == CURLE_OK && file.error() != QFileDevice::NoError) result = CURLE_WRITE_ERROR;
    if (result == CURLE_OK && reportProgress) UpdaterState::Instance().filePercent.store(100.0);
    return result;
}
