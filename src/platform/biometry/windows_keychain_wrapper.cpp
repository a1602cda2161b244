/*
 * Keeps each secret in a file of its own in the flavour's files folder, sealed and unsealed by
 * calls over the method channel, and moves values from older legacy files into that form. Reading
 * an item that has just a legacy file migrates it on the way; migrateAll does the same for many
 * vaults. The legacy files share one key held in the password vault, so that entry is deleted once
 * no legacy file is left. Storing, reading and deleting turn failures into result values, while
 * migrateAll finishes its work and then rethrows the first one.
 */
#include "platform/biometry/windows_keychain_wrapper.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <sodium.h>

#include "core/base64.h"
#include "core/exception_text.h"
#include "platform/async/attempt.h"
#include "platform/files/app_data_folder.h"
#include "platform/files/tessaly_files.h"
#include "platform/native/channel_exceptions.h"
#include "platform/native/reply_map.h"
#include "platform/native/string_key_calls.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProtectedPrefix = "TPM_PROTECTED_";
constexpr std::string_view kLegacyPrefix = "KEYCHAIN_PROTECTED_";
constexpr std::string_view kSuffix = ".txt";
constexpr const char* kLegacyAppKeyItem = "TESSALY_BIOMETRIC_APP_KEY";

fs::path filesDir(const std::string& flavour)
{
    const std::optional<std::string> folder = AppDataFolder::getFilesDirImplementation(flavour);
    // An empty path here would make the item files relative to the working directory, so a missing
    // folder raises instead.
    if (!folder) throw std::runtime_error("Files dir not found");
    return fs::path(*folder);
}

// The item name becomes part of a file name: it must not lead out of the folder.
fs::path itemFile(const fs::path& folder, std::string_view prefix, const std::string& name)
{
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        throw std::invalid_argument("Invalid item name");
    // With kProtectedPrefix, "vault3.PASSWORD" becomes "TPM_PROTECTED_vault3.PASSWORD.txt".
    return folder / (std::string(prefix) + name + std::string(kSuffix));
}

fs::path protectedFile(const fs::path& folder, const std::string& name)
{
    return itemFile(folder, kProtectedPrefix, name);
}

fs::path legacyFile(const fs::path& folder, const std::string& name)
{
    return itemFile(folder, kLegacyPrefix, name);
}

// Item names of the legacy files, sorted; a missing folder has none.
std::vector<std::string> legacyItemNames(const fs::path& folder)
{
    std::vector<std::string> names;
    // directory_iterator raises on a missing folder, hence the check.
    if (!fs::exists(folder)) return names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        // The size test demands at least one character between prefix and suffix, which keeps the
        // length computed below from reaching zero or wrapping around.
        if (file.size() <= kLegacyPrefix.size() + kSuffix.size() || !file.starts_with(kLegacyPrefix) ||
            !file.ends_with(kSuffix) || !entry.is_regular_file())
            continue;
        // "KEYCHAIN_PROTECTED_vault3.PASSWORD.txt" has 38 characters; without the prefix's 19 and
        // the suffix's 4, the 15 of "vault3.PASSWORD" remain.
        names.push_back(file.substr(kLegacyPrefix.size(), file.size() - kLegacyPrefix.size() - kSuffix.size()));
    }
    // Directory order is unspecified; sorting fixes the order in which migrateAll asks about
    // vaults. It is text order, so vault10 comes before vault2.
    std::sort(names.begin(), names.end());
    return names;
}

// "vault" + index + ".PASSWORD"
std::int64_t vaultIndexOf(const std::string& name)
{
    // For "vault12.PASSWORD" `end` is 7, and the digits are the characters from 5 up to 7.
    // "vault.PASSWORD" gives 5, no digits, and is refused.
    const std::size_t end = name.find(".PASSWORD");
    if (!name.starts_with("vault") || end == std::string::npos || end <= 5)
        throw std::invalid_argument("Not a vault item name: " + name);
    std::int64_t index = 0;
    const char* first = name.data() + 5;
    const char* last = name.data() + end;
    const auto [stop, error] = std::from_chars(first, last, index);
    // from_chars stops quietly at the first character that is no digit, so "vault1a.PASSWORD" is
    // caught by `stop`, and a number too large for 64 bits by `error`.
    if (error != std::errc() || stop != last) throw std::invalid_argument("Not a vault item name: " + name);
    return index;
}

QCoro::Task<BiometryUpsertResult> sealAndStore(AppMethodChannel channel, std::string name, std::string value,
                                               std::string flavour)
{
    ChannelMap arguments{{"plaintext", std::move(value)}};
    const std::optional<ChannelMap> reply =
        co_await invokeChannelMapMethod(channel, "tpmBiometricEncryptValue", std::move(arguments));
    // A missing reply and a refused one both come back as error results before anything is
    // written, so an earlier protected file stays as it was.
    if (!reply)
        co_return BiometryUpsertResult{BiometryUpsertStatus::error,
                                       "WINDOWS KEYCHAIN WRAPPER ERROR: TPM encryption call failed."};
    const ReplyMap read(*reply, "tpmBiometricEncryptValue");
    if (!read.isTrue("success")) co_return BiometryUpsertResult{BiometryUpsertStatus::error, read.optionalText("error")};
    const std::string sealed = read.text("encryptedValue");
    writeFileAtomically(protectedFile(filesDir(flavour), name), sealed);
    co_return BiometryUpsertResult{BiometryUpsertStatus::ok, std::nullopt};
}

// Runs sealAndStore and turns whatever it throws, such as a missing folder or a failed write, into
// an error result. Callers therefore have to look at the status, as migrateOne does.
QCoro::Task<BiometryUpsertResult> upsert(AppMethodChannel channel, std::string name, std::string value,
                                         std::string flavour)
{
    auto storing = sealAndStore(std::move(channel), std::move(name), std::move(value), std::move(flavour));
    Attempt<BiometryUpsertResult> stored = co_await attempt(std::move(storing));
    if (stored.failed()) co_return BiometryUpsertResult{BiometryUpsertStatus::error, exceptionText(stored.failure())};
    co_return stored.takeValue();
}

// Raises both when no reply comes and when the reply lacks success; the general text stands in
// where the reply gave no reason.
QCoro::Task<> deletePasswordVaultEntry(AppMethodChannel channel)
{
    ChannelMap arguments{{"itemKey", kLegacyAppKeyItem}};
    const std::optional<ChannelMap> reply =
        co_await invokeChannelMapMethod(channel, "deleteDeprecatedPasswordVaultItem", std::move(arguments));
    std::optional<std::string> error;
    if (reply) {
        const ReplyMap read(*reply, "deleteDeprecatedPasswordVaultItem");
        if (read.isTrue("success")) co_return;
        error = read.optionalText("error");
    }
    throw std::runtime_error(error.value_or("Unknown error while deleting deprecated password vault item"));
}

// Moves one legacy value over; the value, or nothing when there was none to move. Raises when the
// password vault or the new store fails (the legacy file then stays).
QCoro::Task<std::optional<std::string>> migrateOne(AppMethodChannel channel, std::string name, std::string flavour)
{
    const fs::path folder = filesDir(flavour);
    const fs::path legacy = legacyFile(folder, name);
    std::optional<std::string> migrated;
    if (fs::exists(legacy)) {
        const std::string text = TessalyFiles::readString(legacy).value_or(std::string());
        if (text.empty()) {
            fs::remove(legacy);
        } else {
            ChannelMap arguments{{"itemKey", kLegacyAppKeyItem}};
            const std::optional<ChannelMap> keyReply =
                co_await invokeChannelMapMethod(channel, "getDeprecatedValueFromPasswordVault", std::move(arguments));
            const KeychainGetResult key = KeychainGetResult::fromMap(keyReply ? &*keyReply : nullptr);
            // Failing to read the key raises and keeps the legacy file for another try. A
            // successful read that finds no key means the file can no longer be decrypted, so it
            // is dropped below.
            if (!key.success) throw std::runtime_error(key.error.value_or("Could not read the legacy key"));
            if (!key.itemValue) {
                fs::remove(legacy);
            } else {
                Bytes keyBytes = base64Decode(*key.itemValue);
                const DecryptionResult decrypted = co_await callDecryptStringWithKey(channel, text, keyBytes);
                // Wiped before the outcome is examined, so that none of the branches below,
                // including the wait for the upsert, runs with the key still in this buffer.
                sodium_memzero(keyBytes.data(), keyBytes.size());
                // The text does not match the key, and trying again would give the same answer, so
                // the file goes and the item counts as having no value.
                if (!decrypted.authenticationSuccess || !decrypted.value) {
                    fs::remove(legacy);
                } else {
                    const BiometryUpsertResult stored = co_await upsert(channel, name, *decrypted.value, flavour);
                    if (stored.status != BiometryUpsertStatus::ok)
                        throw std::runtime_error(stored.error.value_or("Could not store the migrated value"));
                    // Removed after the new store reported ok; the other order would lose the
                    // value if the upsert failed.
                    fs::remove(legacy);
                    migrated = decrypted.value;
                }
            }
        }
    }
    // The key serves every legacy file, so it must outlive the last of them. With files for vault1
    // and vault2, moving vault1 leaves the entry and moving vault2 deletes it.
    if (legacyItemNames(folder).empty()) co_await deletePasswordVaultEntry(channel);
    co_return migrated;
}

QCoro::Task<BiometryGetResult> readAndUnseal(AppMethodChannel channel, std::string name, std::string flavour)
{
    const fs::path folder = filesDir(flavour);
    const fs::path file = protectedFile(folder, name);
    // A protected file takes precedence: a legacy file beside it is not read here, so an older
    // value cannot replace a newer one.
    if (!fs::exists(file) && fs::exists(legacyFile(folder, name))) {
        const std::optional<std::string> migrated = co_await migrateOne(channel, name, flavour);
        // The migrated value is already in plain form and is returned without a decrypt call. If
        // nothing was moved, the code goes on to the protected file, which is then usually absent.
        if (migrated && !migrated->empty()) co_return BiometryGetResult{BiometryGetStatus::ok, std::nullopt, migrated};
    }
    const std::optional<std::string> sealed = TessalyFiles::readString(file);
    // Status ok with no value means that nothing is stored, so callers must check the value as
    // well as the status.
    if (!sealed || sealed->empty()) co_return BiometryGetResult{BiometryGetStatus::ok, std::nullopt, std::nullopt};
    ChannelMap arguments{{"encryptedBlob", *sealed}};
    const std::optional<ChannelMap> reply =
        co_await invokeChannelMapMethod(channel, "tpmBiometricDecryptValue", std::move(arguments));
    if (!reply)
        co_return BiometryGetResult{BiometryGetStatus::otherError,
                                    "WINDOWS KEYCHAIN WRAPPER ERROR: Biometric decryption failed.", std::nullopt};
    const ReplyMap read(*reply, "tpmBiometricDecryptValue");
    co_return BiometryGetResult{biometryGetStatusFromString(read.optionalText("status")), read.optionalText("error"),
                                read.optionalText("value")};
}

// Runs readAndUnseal and turns an exception, including one from a migration on the way, into
// otherError with its text.
QCoro::Task<BiometryGetResult> retrieve(AppMethodChannel channel, std::string name, std::string flavour)
{
    auto reading = readAndUnseal(std::move(channel), std::move(name), std::move(flavour));
    Attempt<BiometryGetResult> read = co_await attempt(std::move(reading));
    if (read.failed()) co_return BiometryGetResult{BiometryGetStatus::otherError, exceptionText(read.failure()), std::nullopt};
    co_return read.takeValue();
}

QCoro::Task<bool> hasValue(std::string name, std::string flavour)
{
    try {
        const fs::path folder = filesDir(flavour);
        // A legacy file counts too, since reading the item would migrate it. This looks at file
        // names alone and makes no channel call, so it does not show that the value can be
        // unsealed.
        co_return fs::exists(protectedFile(folder, name)) || fs::exists(legacyFile(folder, name));
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<KeychainDeleteResult> deleteValue(std::string name, std::string flavour)
{
    try {
        const fs::path folder = filesDir(flavour);
        fs::remove(protectedFile(folder, name));
        // Both forms must go: a legacy file left behind would be migrated on the next read and
        // bring the deleted value back. Removing a file that does not exist is no error, so
        // deleting an absent item succeeds.
        fs::remove(legacyFile(folder, name));
        co_return KeychainDeleteResult{true, std::nullopt};
    } catch (const std::exception& e) {
        co_return KeychainDeleteResult{false, std::string(e.what())};
    }
}

QCoro::Task<bool> migrateAll(AppMethodChannel channel, std::string flavour, std::vector<std::int64_t> vaultIndices,
                             std::function<void()> onEnd, std::function<void()> onStart,
                             WindowsKeychainWrapper::ConfirmForVault confirmForVault)
{
    // Outside the try blocks: without a folder the call fails before either callback runs.
    const fs::path folder = filesDir(flavour);
    std::exception_ptr firstError;
    bool started = false;
    // The names are collected before the loop begins, so removing files inside it does not disturb
    // the iteration.
    for (const std::string& name : legacyItemNames(folder)) {
        try {
            const std::int64_t index = vaultIndexOf(name);
            // An empty list means no filter, and every legacy file is a candidate. With indices 1
            // and 2, a file for vault 5 belongs to no listed vault and is deleted without asking.
            if (!vaultIndices.empty() && std::find(vaultIndices.begin(), vaultIndices.end(), index) == vaultIndices.end()) {
                fs::remove(legacyFile(folder, name));
                continue;
            }
            if (!started) {
                // Set before the callback, so onStart is called at most once even if it throws,
                // and not at all when there is nothing to ask about.
                started = true;
                if (onStart) onStart();
            }
            const bool confirmed = co_await confirmForVault(index);
            // One refusal ends the whole run, not just this vault. The refused file stays, so the
            // check after the loop finds it and keeps the key for a later run.
            if (!confirmed) break;
            co_await migrateOne(channel, name, flavour);
        } catch (...) {
            // A failure on one item does not stop the others; the first is kept and raised at the
            // end.
            if (!firstError) firstError = std::current_exception();
        }
    }
    try {
        // migrateOne makes this check too, but it does not run when there were no legacy files or
        // when the filter above removed the last one. The try block of its own lets onEnd run even
        // if the deletion fails.
        if (legacyItemNames(folder).empty()) co_await deletePasswordVaultEntry(channel);
    } catch (...) {
        if (!firstError) firstError = std::current_exception();
    }
    // Called before the rethrow, so a caller that saw onStart also sees onEnd when an item failed
    // or the user refused.
    if (started && onEnd) onEnd();
    if (firstError) std::rethrow_exception(firstError);
    co_return true;
}

}  // namespace

QCoro::Task<BiometryUpsertResult> WindowsKeychainWrapper::upsertBiometricSecureValue(std::string name, std::string value,
                                                                                     std::string flavour) const
{
    // The coroutine takes the channel and the strings by value, so the running task does not refer
    // back to this wrapper.
    return upsert(m_channel, std::move(name), std::move(value), std::move(flavour));
}

QCoro::Task<BiometryGetResult> WindowsKeychainWrapper::retrieveBiometricSecureValue(std::string name,
                                                                                    std::string flavour) const
{
    return retrieve(m_channel, std::move(name), std::move(flavour));
}

QCoro::Task<bool> WindowsKeychainWrapper::hasBiometricSecureValue(std::string name, std::string flavour) const
{
    return hasValue(std::move(name), std::move(flavour));
}

QCoro::Task<KeychainDeleteResult> WindowsKeychainWrapper::deleteSecureValue(std::string name, std::string flavour) const
{
    return deleteValue(std::move(name), std::move(flavour));
}

QCoro::Task<bool> WindowsKeychainWrapper::migrateDeprecatedPasswordVaultProtectedValues(
    std::string flavour, std::vector<std::int64_t> vaultIndices, std::function<void()> onEnd,
    std::function<void()> onStart, ConfirmForVault confirmForVault) const
{
    // Failures come out of this task as exceptions, unlike those of the calls above, so the caller
    // has to catch them.
    return migrateAll(m_channel, std::move(flavour), std::move(vaultIndices), std::move(onEnd), std::move(onStart),
                      std::move(confirmForVault));
}

}  // namespace tessaly
