#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <qcorotask.h>

#include "platform/native/biometry_get_result.h"
#include "platform/native/biometry_upsert_result.h"
#include "platform/native/keychain_results.h"

namespace tessaly {

// The biometric key store of the production flavour ("prod"), through TessalyPlatform.
class TessalyKeychain {
public:
    TessalyKeychain() = delete;

    static constexpr const char* kFlavour = "prod";

    static QCoro::Task<BiometryUpsertResult> upsertBiometricSecureItem(std::string name, std::string value);
    static QCoro::Task<BiometryGetResult> getBiometricSecureItem(std::string name);
    static QCoro::Task<bool> hasBiometricSecureItem(std::string name);
    static QCoro::Task<KeychainDeleteResult> deleteKeychainItem(std::string name);

    // Migrates the legacy values of every vault of the vault list (personal vaults, then
    // professional ones). Never raises: a failure is reported as a
    // WindowsKeychainMigrationException (context
    // "TessalyKeychain.migrateDeprecatedPasswordVaultProtectedValues").
    static QCoro::Task<> migrateDeprecatedPasswordVaultProtectedValues(
        std::function<void()> onEnd, std::function<void()> onStart,
        std::function<QCoro::Task<bool>(std::int64_t vaultIndex)> confirmForVault);
};

}  // namespace tessaly
