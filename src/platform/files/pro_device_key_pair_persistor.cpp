/*
 * Keeps device key pairs as sealed JSON files, one for each kind and vault index. get reads, opens
 * and decodes a file, and seals a plain one when the keyring is in use. set first opens what is
 * already there, sets it aside if it does not decode, then seals the new pair and replaces the
 * file. Both hold the lock of their kind from the first read to the last write.
 */
#include "platform/files/pro_device_key_pair_persistor.h"

#include <map>
#include <memory>
#include <string>

#include <sodium.h>

#include "core/error_reporter_interface.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "platform/async/async_lock.h"
#include "platform/async/attempt.h"
#include "platform/async/run_in_background.h"
#include "platform/files/damaged_file_exception.h"
#include "platform/files/tessaly_files.h"
#include "platform/protection/user_protection.h"

namespace tessaly {
namespace {

// The kind is part of the file name and also picks the lock; with another text, existing files
// would no longer be found.
constexpr ProDeviceKeyPairPersistor kAuthentication("deviceAuthenticationKeyPair");
constexpr ProDeviceKeyPairPersistor kPasswordBackup("devicePasswordBackupKeyPair");

AsyncLock& kindLock(std::string_view kind)
{
    // std::less<> lets find take the string_view directly; a string is built only for a new kind.
    static std::map<std::string, std::unique_ptr<AsyncLock>, std::less<>> locks;
    auto found = locks.find(kind);
    if (found == locks.end()) {
        found = locks.emplace(std::string(kind), std::make_unique<AsyncLock>()).first;
    }
    return *found->second;
}

std::filesystem::path keyPairFile(std::string_view kind, std::int64_t index)
{
    return TessalyFiles::getFile("vault" + std::to_string(index) + "." + std::string(kind) + ".txt");
}

Base64KeyPair decode(const std::string& text)
{
    return Base64KeyPair::fromJson(json::parseObject(text));
}

void wipeKeyText(std::string& text)
{
    // Unlike a plain memset, sodium_memzero is not optimised away. The text keeps its length and
    // holds zeros afterwards.
    sodium_memzero(text.data(), text.size());
}

// The plain text of a stored key-pair file; the stored text is wiped.
QCoro::Task<std::string> opened(std::string stored)
{
    // The outcome is held as an Attempt so that the stored text is wiped before takeValue hands
    // over the plain text or raises the failure.
    auto opening = attempt(UserProtection::instance().unprotect(stored));
    Attempt<std::string> text = co_await opening;
    wipeKeyText(stored);
    co_return text.takeValue();
}

// Seals the text and replaces the file with it atomically, on a worker; the text is wiped.
QCoro::Task<> sealedWrite(std::filesystem::path file, std::string text)
{
    auto sealing = UserProtection::instance().protect(std::move(text));
    std::string sealed = co_await sealing;
    // Mutable, so that the lambda can wipe its own captured text.
    auto write = [file, sealed = std::move(sealed)]() mutable {
        try {
            TessalyFiles::writeStringAtomically(file, sealed);
        } catch (...) {
            // A failed write must wipe the text too before the error goes on to the caller.
            wipeKeyText(sealed);
            throw;
        }
        wipeKeyText(sealed);
    };
    auto task = runInBackground(std::move(write));
    co_await task;
}

}  // namespace

QCoro::Task<std::optional<Base64KeyPair>> ProDeviceKeyPairPersistor::get(std::int64_t index) const
{
    // Copied into the coroutine, so that nothing after a suspension reads through this.
    const std::string_view kind = m_kind;
    AsyncLock::Guard guard = co_await kindLock(kind).acquire();
    const std::filesystem::path file = keyPairFile(kind, index);
    std::optional<std::string> stored = TessalyFiles::readString(file);
    if (!stored) co_return std::nullopt;
    // Must be asked before the next line moves the stored text away.
    const bool wasPlain = !UserProtection::isSealed(*stored);
    std::string text = co_await opened(std::move(*stored));
    std::optional<Base64KeyPair> keyPair;
    try {
        keyPair = decode(text);
    } catch (...) {
        // The decoding error goes on to the caller, but the opened key text is wiped first.
        wipeKeyText(text);
        throw;
    }
    // A file from before the keyring is sealed now that it has been read whole.
    if (wasPlain && UserProtection::instance().mode() == UserProtection::Mode::Keyring) {
        // The pair is already decoded, so the text can be moved out. A failed sealing is only
        // logged, and the caller still gets the pair.
        auto sealing = attempt(sealedWrite(file, std::move(text)));
        const Attempt<> sealed = co_await sealing;
        if (sealed.failed()) {
            errorReporter().addLog("ProDeviceKeyPairPersistor.get: the key-pair file stays plain until the next write");
        }
    }
    wipeKeyText(text);
    co_return keyPair;
}

QCoro::Task<> ProDeviceKeyPairPersistor::set(std::int64_t index, Base64KeyPair keyPair) const
{
    const std::string_view kind = m_kind;
    AsyncLock::Guard guard = co_await kindLock(kind).acquire();
    const std::filesystem::path file = keyPairFile(kind, index);
    if (std::optional<std::string> existing = TessalyFiles::readString(file)) {
        // A sealed file that does not open (keyring locked, key missing) raises here: a key pair
        // is never replaced without having been read.
        std::string text = co_await opened(std::move(*existing));
        bool readable = true;
        try {
            // The decoded pair is dropped; what counts is whether decoding raises.
            decode(text);
        } catch (...) {
            readable = false;
        }
        wipeKeyText(text);
        // Wiping kept the length, so empty() still tells whether the file held any text. An empty
        // one has nothing to keep and is simply replaced.
        if (!readable && !text.empty()) {
            // Has to come before the write below, which replaces whatever stands under the file's
            // name.
            const std::string setAsideAs = TessalyFiles::setAside(file);
            errorReporter().reportException(
                std::make_exception_ptr(DamagedFileException(file.filename().string(), setAsideAs)),
                "ProDeviceKeyPairPersistor.set");
        }
    }
    auto write = sealedWrite(file, json::serialize(keyPair.toJson()));
    co_await write;
}

QCoro::Task<std::optional<Base64KeyPair>> ProDeviceAuthenticationKeyPairPersistor::get(
    std::int64_t index)
{
    // kAuthentication has static storage, so the object the task runs on outlives every
    // suspension.
    return kAuthentication.get(index);
}

QCoro::Task<> ProDeviceAuthenticationKeyPairPersistor::set(std::int64_t index,
                                                          Base64KeyPair keyPair)
{
    return kAuthentication.set(index, std::move(keyPair));
}

QCoro::Task<std::optional<Base64KeyPair>> ProDevicePasswordBackupKeyPairPersistor::get(
    std::int64_t index)
{
    return kPasswordBackup.get(index);
}

QCoro::Task<> ProDevicePasswordBackupKeyPairPersistor::set(std::int64_t index,
                                                          Base64KeyPair keyPair)
{
    return kPasswordBackup.set(index, std::move(keyPair));
}

}  // namespace tessaly
