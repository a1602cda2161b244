#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "host/app_method_channel.h"
#include "platform/native/biometry_get_result.h"
#include "platform/native/biometry_upsert_result.h"
#include "platform/native/keychain_results.h"

namespace tessaly {

// The biometric key store of this platform. A protected value lives in
// "TPM_PROTECTED_" + name + ".txt", sealed by the plug-in with its Windows Hello key, directly
// in the data folder of the flavour (AppDataFolder::getFilesDirImplementation, without the
// "v6-" prefix). Values of the older mechanism ("KEYCHAIN_PROTECTED_" + name + ".txt", in the
// plug-in's string-key format under one key kept in the password vault as
// "TESSALY_BIOMETRIC_APP_KEY") are moved over when read or by the bulk migration.
//
// A small value over the plug-in's channel; tasks keep their own copy of it.
class WindowsKeychainWrapper {
public:
    using ConfirmForVault = std::function<QCoro::Task<bool>(std::int64_t vaultIndex)>;

    explicit WindowsKeychainWrapper(AppMethodChannel channel) : m_channel(std::move(channel)) {}

    // Seals the value and writes it over the protected-value file. Never raises: a failure is an
    // error result with its text.
    QCoro::Task<BiometryUpsertResult> upsertBiometricSecureValue(std::string name, std::string value,
                                                                 std::string flavour) const;
    // Opens the protected value (the plug-in shows the Windows Hello prompt); a legacy value is
    // migrated first and returned without a prompt. No file, or an empty one: ok without value.
    // Never raises: a failure is otherError with its text.
    QCoro::Task<BiometryGetResult> retrieveBiometricSecureValue(std::string name, std::string flavour) const;
    // Whether a protected-value or legacy file of the name exists; false on any error.
    QCoro::Task<bool> hasBiometricSecureValue(std::string name, std::string flavour) const;
    // Deletes both files of the name; the plug-in's keys are left alone.
    QCoro::Task<KeychainDeleteResult> deleteSecureValue(std::string name, std::string flavour) const;

    // Moves every legacy value over. A legacy vault outside a non-empty vaultIndices is deleted
    // without asking; for the others onStart is called once before the first, confirmForVault is
    // asked with the vault index (false stops the loop, leaving the rest untouched), and the value
    // is migrated. A failure of one value does not stop the others; the first is raised at the
    // end, after onEnd (called when onStart was). The password vault entry goes with the last
    // legacy file. Answers true.
    QCoro::Task<bool> migrateDeprecatedPasswordVaultProtectedValues(std::string flavour,
                                                                    std::vector<std::int64_t> vaultIndices,
                                                                    std::function<void()> onEnd,
                                                                    std::function<void()> onStart,
                                                                    ConfirmForVault confirmForVault) const;

private:
    AppMethodChannel m_channel;
};

}  // namespace tessaly
