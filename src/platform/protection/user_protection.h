#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <qcorotask.h>

#include "platform/async/async_lock.h"
#include "platform/protection/keyring.h"

namespace tessaly {

// Secrets at rest (device key pairs, protected values), readable only with the user's unlocked
// desktop keyring: each is sealed (libsodium secretbox) under a random key of this install that
// the keyring holds. Without a keyring (a server, a container, TESSALY_KEYRING=off) values stay
// as they are, in files readable by the user only; that is said once in the local log.
//
// Sealed text: "tessaly-keyring:1:" + Base64(24-byte nonce + secretbox). Neither JSON nor Base64
// can begin so, which tells a sealed value from a plain one written before.
//
// GUI thread only, like the keyring itself.
class UserProtection {
public:
    enum class Mode { Keyring, PlainFiles };

    // The keyring entry is `keyName`; `plainReason` is what the log says in PlainFiles mode.
    UserProtection(Mode mode, std::shared_ptr<Keyring> keyring, std::string keyName, std::string plainReason = {});
    ~UserProtection();
    UserProtection(const UserProtection&) = delete;
    UserProtection& operator=(const UserProtection&) = delete;

    // The app's service, its mode chosen on first use: TESSALY_KEYRING "off" or "on" decides;
    // otherwise the keyring is used when the session bus offers one. One key per data folder.
    static UserProtection& instance();
    // Tests only: forgets the app's service, so that the next use chooses again.
    static void resetForTesting();

    Mode mode() const { return m_mode; }
    // The keyring entry that holds this install's key.
    const std::string& keyName() const { return m_keyName; }

    // What to store for the value: sealed, or the value itself in PlainFiles mode. The first
    // sealing of an install creates its key in the keyring. Raises UserProtectionException.
    QCoro::Task<std::string> protect(std::string value);
    // The value of a stored text: opened when sealed, taken as it is when plain (an older file).
    // A sealed text that cannot be opened raises UserProtectionException.
    QCoro::Task<std::string> unprotect(std::string stored);

    static bool isSealed(std::string_view stored);

private:
    using Key = std::array<unsigned char, 32>;
    QCoro::Task<const Key*> key(bool createWhenMissing);
    void notePlainFilesOnce();

    Mode m_mode;
    std::shared_ptr<Keyring> m_keyring;
    std::string m_keyName;
    std::string m_plainReason;
    bool m_plainLogged = false;
    AsyncLock m_keyLock;
    std::optional<Key> m_key;
};

// The service of the app for a single value (such as a channel key of the browser bridge).
QCoro::Task<std::string> protectValue(std::string value);
QCoro::Task<std::string> unprotectValue(std::string stored);

}  // namespace tessaly
