#pragma once

#include <optional>
#include <string>

#include <qcorotask.h>

#include "platform/protection/keyring.h"

namespace tessaly {

// The user's desktop keyring (Secret Service on GNOME and others, KWallet on KDE), through
// QtKeychain, which queues its jobs in one object of its own that is not thread-safe.
class DesktopKeyring final : public Keyring {
public:
    // Entries are filed under this service name.
    static constexpr const char* kService = "Tessaly";

    QCoro::Task<std::optional<std::string>> read(std::string name) override;
    QCoro::Task<> write(std::string name, std::string secret) override;
    QCoro::Task<> remove(std::string name) override;

    // Whether the session bus offers a keyring service, running or startable on demand. False
    // without a reachable session bus.
    bool isOffered() override;
};

}  // namespace tessaly
