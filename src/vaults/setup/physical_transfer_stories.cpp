/*
 * Opens one-time transfers on the receiving device and lets the sending device follow or withdraw
 * a pairing. An opened transfer passes through one app-wide slot, which stays filled until the
 * data opens, another identifier's data replaces it or forgetPendingTransfer runs. Status and
 * cancel requests carry only the identifier and the first part of the code.
 */
#include "vaults/setup/physical_transfer_stories.h"

#include <optional>
#include <utility>

#include "core/error_reporter_interface.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "vaults/perso/secret_wipe.h"
#include "vaults/perso/transfer_code.h"

namespace tessaly {

namespace {

// The last fetched transfer that did not open yet.
struct PendingTransfer {
    std::string id;
    SecretText firstPart;
    std::string encryptedData;
};

std::optional<PendingTransfer>& pendingTransfer()
{
    // A single slot: fetching a second transfer drops the data kept for the first.
    static std::optional<PendingTransfer> pending;
    return pending;
}

}  // namespace

QCoro::Task<std::string> PhysicalTransferStories::checkPhysicalDataTransferCode(std::string code,
                                                                                PhysicalDataTransferType type)
{
    errorReporter().addLog("checkPhysicalDataTransferCode");
    TransferCode parts = TransferCode::split(code);
    sodiumWipe(code);
    // Only the identifier is compared, so retyping the code with another second part goes straight
    // to decryption.
    if (!pendingTransfer() || pendingTransfer()->id != parts.id) {
        std::string data = co_await tessalyApi()->getPhysicalTransferEncryptedData(parts.id, parts.firstPart, type);
        // Filled only after the request succeeded; a refusal throws above and leaves the slot as
        // it was.
        pendingTransfer().emplace(PendingTransfer{parts.id, SecretText(std::move(parts.firstPart)), std::move(data)});
    }
    // The kept P1 counts: it is the one the server accepted.
    std::string password = pendingTransfer()->firstPart.text() + parts.secondPart;
    sodiumWipe(parts.firstPart);
    sodiumWipe(parts.secondPart);
    DecryptionResult opened =
        co_await TessalyCryptographyV2::decryptWithPassword(pendingTransfer()->encryptedData, std::move(password));
    // Throws before the reset, which keeps the data for another try.
    if (!opened.authenticationSuccess || !opened.value) throw DecryptionException();
    pendingTransfer().reset();
    co_return std::move(*opened.value);
}

QCoro::Task<PhysicalDataTransferStatus> PhysicalTransferStories::getPhysicalDataTransferStatus(std::string code)
{
    errorReporter().addLog("getPhysicalDataTransferStatus");
    TransferCode parts = TransferCode::split(code);
    sodiumWipe(code);
    // The second part is half of the decryption password and the request does not need it, so it
    // is erased first.
    sodiumWipe(parts.secondPart);
    co_return co_await tessalyApi()->getPhysicalTransferStatus(parts.id, parts.firstPart);
}

QCoro::Task<> PhysicalTransferStories::cancelPhysicalDataTransfer(std::string code)
{
    errorReporter().addLog("cancelPhysicalDataTransfer");
    TransferCode parts = TransferCode::split(code);
    sodiumWipe(code);
    sodiumWipe(parts.secondPart);
    co_await tessalyApi()->cancelPhysicalTransfer(parts.id, parts.firstPart);
}

void PhysicalTransferStories::forgetPendingTransfer()
{
    pendingTransfer().reset();
}

}  // namespace tessaly
