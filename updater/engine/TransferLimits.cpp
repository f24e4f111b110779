/*
 * Keeps the current fetch limits in two process-wide atomics, initialised from the TransferLimits
 * defaults.
 */
#include "updater/engine/TransferLimits.h"

#include <atomic>

namespace {

std::atomic<qint64> documentBytes{TransferLimits{}.documentBytes};
std::atomic<qint64> documentMilliseconds{TransferLimits{}.documentMilliseconds};

}  // namespace

TransferLimits GetTransferLimits() {
    TransferLimits limits;
    limits.documentBytes = documentBytes.load();
    // The two values are loaded separately, so a read during a change may pair one new value with
    // one old.
    limits.documentMilliseconds = documentMilliseconds.load();
    return limits;
}

void SetTransferLimits(const TransferLimits& limits) {
    documentBytes.store(limits.documentBytes);
    documentMilliseconds.store(limits.documentMilliseconds);
}
