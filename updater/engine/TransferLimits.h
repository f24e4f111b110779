#pragma once
// The bounds a document fetch (FetchToMemory) works under. The product keeps the defaults;
// tests lower them so that a bound is reached in a moment.
//
//   TransferLimits limits;                 // 64 MiB, 60 s
//   limits.documentBytes = 4096;
//   SetTransferLimits(limits);
//   ... FetchToMemory of a larger document gives 63 ...
//   SetTransferLimits(TransferLimits{});  // back to the defaults
//
// Thread-safe: each transfer reads the limits once when it starts; a change applies to the
// transfers that start afterwards.

#include <QtGlobal>

struct TransferLimits {
    // A document larger than this fails with 63 (CURLE_FILESIZE_EXCEEDED) before more of it is
    // held in memory.
    qint64 documentBytes = 64LL * 1024 * 1024;
    // A document that has not arrived completely within this time fails with 28
    // (CURLE_OPERATION_TIMEDOUT), however steadily it trickles in.
    qint64 documentMilliseconds = 60 * 1000;
};

TransferLimits GetTransferLimits();
void SetTransferLimits(const TransferLimits& limits);
