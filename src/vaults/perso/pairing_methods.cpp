// PairingMethods: the vault's content published for a new device, and what the new device reads
// of it.
#include <utility>

#include "model/exceptions/vault_data_exceptions.h"
#include "platform/async/frame_linkage.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "vaults/perso/default_master_password.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/perso/secret_wipe.h"

namespace tessaly {

QCoro::Task<PhysicalDataTransferDTO> PersoVaultOrchestrator::generateDevicePairingCode()
{
    // The reference held here keeps the orchestrator alive while the encryption and the making of
    // the code are awaited, even if its last outside owner lets go.
    const auto alive = keepAlive();
    std::string password = session().masterPassword.text();
    std::string encrypted =
        co_await TessalyCryptographyV2::encryptWithPassword(content().toJsonString(), password, false);
    // The local copy of the master password is no longer needed once the text is encrypted, so it
    // goes before the next wait.
    sodiumWipe(password);
    co_return co_await _generatePhysicalDataTransferDTO(std::move(encrypted), PhysicalDataTransferType::devicePairing);
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<DevicePairingDataToTransfer> PersoVaultOrchestrator::decryptPairingDataWithPassword(std::string text,
                                                                                                std::string password)
{
    DecryptionResult opened = co_await TessalyCryptographyV2::decryptWithPassword(std::move(text), password);
    // Wiped before the result is looked at, so a password that opens nothing is wiped as well.
    sodiumWipe(password);
    if (!opened.authenticationSuccess || !opened.value) throw DecryptionException();
    // The plain content holds the sync key: wiped whether it reads or not.
    struct WipeOnExit {
        // Refers to the text inside `opened`, which is declared earlier and so outlives this
        // guard; the wipe runs after the returned value is built, or when reading the content
        // throws.
        std::string& plain;
        ~WipeOnExit() { sodiumWipe(plain); }
    } wipe{*opened.value};
    co_return DevicePairingDataToTransfer::fromContentJson(*opened.value);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<DevicePairingDataToTransfer> PersoVaultOrchestrator::decryptPairingDataWithDefaultPassword(std::string text)
{
    co_return co_await decryptPairingDataWithPassword(std::move(text), defaultMasterPassword());
}

}  // namespace tessaly
