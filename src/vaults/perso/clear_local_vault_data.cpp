/*
 * Wipes a vault's local data in three steps run strictly one after the other, so an exception in
 * one of them leaves the later ones undone.
 */
#include "vaults/perso/clear_local_vault_data.h"

#include <string>

#include "platform/biometry/biometry_persistor.h"
#include "platform/files/tessaly_files.h"
#include "platform/settings/simple_storage.h"

namespace tessaly {

QCoro::Task<> subStoryClearAllLocalVaultData(std::int64_t index)
{
    co_await SimpleStorage::deleteAllSettingsAssociatedWithVault(index);
    co_await BiometryPersistor::unsetupBiometry(index, "clear all local vault data");
    TessalyFiles::deleteAllFilesStartingWith("vault" + std::to_string(index) + ".");
}

}  // namespace tessaly
