#include "platform/files/pro_device_key_pair_persistor.h"

#include <map>
#include <memory>
#include <string>

#include <sodium.h>

#include "core/error_reporter_interface.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "platform/async/async_lock.h"
#include "platform/async/run_in_background.h"
#include "platform/files/damaged_file_exception.h"
#include "platform/files/tessaly_files.h"

namespace tessaly {
namespace {

constexpr ProDeviceKeyPairPersistor kAuthentication("deviceAuthenticationKeyPair");
constexpr ProDeviceKeyPairPersistor kPasswordBackup("devicePasswordBackupKeyPair");

AsyncLock& kindLock(std::string_view kind)
{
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
    sodium_memzero(text.data(), text.size());
}

}  // namespace

QCoro::Task<std::optional<Base64KeyPair>> ProDeviceKeyPairPersistor::get(std::int64_t index) const
{
    const std::string_view kind = m_kind;
    AsyncLock::Guard guard = co_await kindLock(kind).acquire();
    std::optional<std::string> text = TessalyFiles::readString(keyPairFile(kind, index));
    if (!text) co_return std::nullopt;
    std::optional<Base64KeyPair> keyPair;
    try {
        keyPair = decode(*text);
    } catch (...) {
        wipeKeyText(*text);
        throw;
    }
    wipeKeyText(*text);
    co_return keyPair;
}

QCoro::Task<> ProDeviceKeyPairPersistor::set(std::int64_t index, Base64KeyPair keyPair) const
{
    const std::string_view kind = m_kind;
    AsyncLock::Guard guard = co_await kindLock(kind).acquire();
    const std::filesystem::path file = keyPairFile(kind, index);
    if (std::optional<std::string> existing = TessalyFiles::readString(file)) {
        bool readable = true;
        try {
            decode(*existing);
        } catch (...) {
            readable = false;
        }
        wipeKeyText(*existing);
        if (!readable && !existing->empty()) {
            const std::string setAsideAs = TessalyFiles::setAside(file);
            errorReporter().reportException(
                std::make_exception_ptr(DamagedFileException(file.filename().string(), setAsideAs)),
                "ProDeviceKeyPairPersistor.set");
        }
    }
    auto write = [file, text = json::serialize(keyPair.toJson())]() mutable {
        try {
            TessalyFiles::writeStringAtomically(file, text);
        } catch (...) {
            wipeKeyText(text);
            throw;
        }
        wipeKeyText(text);
    };
    auto task = runInBackground(std::move(write));
    co_await task;
}

QCoro::Task<std::optional<Base64KeyPair>> ProDeviceAuthenticationKeyPairPersistor::get(
    std::int64_t index)
{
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
