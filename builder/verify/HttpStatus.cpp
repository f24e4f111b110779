#include "builder/verify/HttpStatus.h"

#include "updater/engine/TransferAddress.h"
#include "updater/engine/TransferHandle.h"

namespace {

constexpr long kLowSpeedLimit = 30;
constexpr long kLowSpeedTime = 5;

// Refusing the first block ends the transfer once the headers (and the status) are in.
size_t StopAtBody(char*, size_t, size_t, void*) {
    return 0;
}

}  // namespace

long FetchHttpStatus(const QString& url) {
    TransferHandle transfer;
    QByteArray address;
    if (!transfer || !TransferAddress(url, address)) {
        return 0;
    }
    CURL* handle = transfer.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, StopAtBody);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedLimit);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kLowSpeedTime);
    curl_easy_perform(handle);  // ends with a write error whenever a body follows
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status;
}
