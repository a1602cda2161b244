#pragma once

#include <string>

#include <qcorotask.h>

#include "model/server/physical_data_transfer.h"

namespace tessaly {

// The receiving side of one-time transfers and the sending device's follow-up of a pairing. They
// catch nothing: their callers show the exception.
class PhysicalTransferStories {
public:
    PhysicalTransferStories() = delete;

    // The plain text of the transfer of that code "<id>-<P1>-<P2>". The data is fetched once per
    // identifier and kept, app-wide, until it opens: a wrong P2 raises DecryptionException and a
    // corrected code opens the kept data without a second fetch (the server gives it only once).
    // The server's refusals raise PhysicalTransferBadId, PhysicalTransferExpired,
    // PhysicalTransferAlreadyConsumed, PhysicalTransferBadCode and keep nothing. A code of fewer
    // than three parts fails before any request.
    static QCoro::Task<std::string> checkPhysicalDataTransferCode(std::string code, PhysicalDataTransferType type);
    // The status of a device pairing's transfer; an "error" reply raises UnexpectedApiResult.
    static QCoro::Task<PhysicalDataTransferStatus> getPhysicalDataTransferStatus(std::string code);
    // Withdraws a device pairing's transfer from the server.
    static QCoro::Task<> cancelPhysicalDataTransfer(std::string code);

    // Forgets what was kept of an unopened transfer.
    static void forgetPendingTransfer();
};

}  // namespace tessaly
