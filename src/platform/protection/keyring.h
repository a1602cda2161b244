#pragma once

#include <optional>
#include <string>

#include <qcorotask.h>

namespace tessaly {

// One secret per name in the user's desktop keyring (Secret Service on GNOME and others, KWallet
// on KDE), through QtKeychain. Every call is made on the GUI thread: QtKeychain queues its jobs in
// one object of its own that is not thread-safe.
class Keyring {
public:
    virtual ~Keyring() = default;

    // The secret, or nothing when the keyring holds none under the name. A keyring that refuses,
    // is locked or fails raises UserProtectionException.
    virtual QCoro::Task<std::optional<std::string>> read(std::string name) = 0;
    virtual QCoro::Task<> write(std::string name, std::string secret) = 0;
    virtual QCoro::Task<> remove(std::string name) = 0;
};

class DesktopKeyring final : public Keyring {
public:
    // Entries are filed under this service name.
    static constexpr const char* kService = "Tessaly";

    QCoro::Task<std::optional<std::string>> read(std::string name) override;
    QCoro::Task<> write(std::string name, std::string secret) override;
    QCoro::Task<> remove(std::string name) override;

    // Whether the session bus offers a keyring service, running or startable on demand. False
    // without a reachable session bus.
    static bool isOffered();
};

}  // namespace tessaly
