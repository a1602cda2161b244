/*
 * Passes each key store call on to TessalyPlatform with the flavour fixed to kFlavour, so callers
 * name just the item. The four item calls hand back the platform's task as it is, and its results
 * and exceptions reach the caller unchanged. Migration differs: it first gathers the vault
 * indices, then turns a failure into a report.
 */
#include "platform/biometry/tessaly_keychain.h"

#include <exception>
#include <vector>

#include "core/error_reporter_interface.h"
#include "core/exception_text.h"
#include "model/exceptions/app_exceptions.h"
#include "platform/async/attempt.h"
#include "platform/files/raw_vault_list_persistor.h"
#include "platform/native/tessaly_platform.h"

namespace tessaly {
QCoro::Task<BiometryUpsertResult> TessalyKeychain::upsertBiometricSecureItem(std::string name, std::string value)
{
    return TessalyPlatform::upsertBiometricSecureItem(std::move(name), std::move(value), kFlavour);
}

QCoro::Task<BiometryGetResult> TessalyKeychain::getBiometricSecureItem(std::string name)
{
    return TessalyPlatform::getBiometricSecureItem(std::move(name), kFlavour);
}

QCoro::Task<bool> TessalyKeychain::hasBiometricSecureItem(std::string name)
{
    return TessalyPlatform::hasBiometricSecureItem(std::move(name), kFlavour);
}

QCoro::Task<KeychainDeleteResult> TessalyKeychain::deleteKeychainItem(std::string name)
{
    return TessalyPlatform::deleteKeychainItem(std::move(name), kFlavour);
}

namespace {

QCoro::Task<> migrateEveryVault(std::function<void()> onEnd, std::function<void()> onStart,
                                std::function<QCoro::Task<bool>(std::int64_t vaultIndex)> confirmForVault)
{
    // Read inside this coroutine, so that a vault list that cannot be read is reported by the
    // caller below like a failed migration.
    const PersistableVaultList list = co_await RawVaultListPersistor::read();
    std::vector<std::int64_t> indices;
    for (const PersoVaultPublicDescription& vault : list.persoVaultList) indices.push_back(vault.index);
    for (const ProVaultPublicDescription& vault : list.proVaultList) indices.push_back(vault.index());
    co_await TessalyPlatform::migrateDeprecatedPasswordVaultProtectedValues(
        TessalyKeychain::kFlavour, std::move(indices), std::move(onEnd), std::move(onStart), std::move(confirmForVault));
}

}  // namespace

QCoro::Task<> TessalyKeychain::migrateDeprecatedPasswordVaultProtectedValues(
    std::function<void()> onEnd, std::function<void()> onStart,
    std::function<QCoro::Task<bool>(std::int64_t vaultIndex)> confirmForVault)
{
    // attempt() holds the exception as a value, which covers both the list read and the platform
    // call.
    const Attempt<> migrated =
        co_await attempt(migrateEveryVault(std::move(onEnd), std::move(onStart), std::move(confirmForVault)));
    // The original exception survives as text within the reported one; the caller's task still
    // completes normally, so it cannot tell failure from success.
    if (migrated.failed())
        errorReporter().reportException(
            std::make_exception_ptr(WindowsKeychainMigrationException(exceptionText(migrated.failure()))),
            "TessalyKeychain.migrateDeprecatedPasswordVaultProtectedValues");
}

}  // namespace tessaly
