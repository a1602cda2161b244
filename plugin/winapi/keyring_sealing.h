#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "plugin/winapi/replaceable.h"
#include "plugin/winapi/secure_bytes.h"

// What stands in for the TPM's and Windows Hello's hold on their keys: the software key stores'
// files are sealed (AES-256-GCM) under a random key of this install that the user's desktop
// keyring holds, so a copy of the files is useless without the unlocked keyring. Without a
// keyring (a server, a container, TESSALY_KEYRING=off) the files stay plain, readable by the user
// only; that is said once in the log.
namespace tessaly::winapi {

// One secret per name in the desktop keyring. A locked keyring, a refusal or a failure raises
// HResultError (NTE_DEVICE_NOT_READY when locked or refused, NTE_FAIL otherwise).
class KeyringSecrets {
public:
    virtual ~KeyringSecrets() = default;
    // Nothing when the keyring holds no secret of the name.
    virtual std::optional<SecureBytes> Read(const std::string& name) = 0;
    virtual void Write(const std::string& name, std::span<const std::uint8_t> secret) = 0;
};

// The desktop keyring through QtKeychain. Its jobs run on the application's thread, where the
// app's own keyring calls run too (QtKeychain queues every job in one object that is not
// thread-safe); a caller on another thread waits for the answer.
class DesktopKeyringSecrets final : public KeyringSecrets {
public:
    std::optional<SecureBytes> Read(const std::string& name) override;
    void Write(const std::string& name, std::span<const std::uint8_t> secret) override;
};

class KeyFileSealing {
public:
    // keyring null: plain files.
    KeyFileSealing(std::shared_ptr<KeyringSecrets> keyring, std::string keyName);

    bool SealsFiles() const { return m_keyring != nullptr; }
    // The bytes to store: sealed, or as they are with plain files. The first sealing creates the
    // install's key in the keyring. Raises HResultError.
    SecureBytes Seal(std::span<const std::uint8_t> plain);
    // The bytes of a stored file: opened when sealed, as they are when plain (an earlier file).
    // Raises HResultError: NTE_DEVICE_NOT_READY (keyring off, locked or refused), NTE_BAD_KEYSET
    // (the keyring holds no key), NTE_BAD_DATA (another key, or damaged).
    SecureBytes Open(std::span<const std::uint8_t> stored);

    static bool IsSealed(std::span<const std::uint8_t> stored);

private:
    SecureBytes Key(bool createWhenMissing);

    std::shared_ptr<KeyringSecrets> m_keyring;
    std::string m_keyName;
    std::mutex m_mutex;
    std::optional<SecureBytes> m_key;
};

// The sealing of this process: TESSALY_KEYRING "off" or "on" decides, else the keyring is used
// when the session bus offers one. One key per platform-key folder, kept for the run.
Replaceable<KeyFileSealing>& KeyFileSealings();
using ScopedKeyFileSealing = ScopedReplacement<KeyFileSealing, &KeyFileSealings>;

}  // namespace tessaly::winapi
