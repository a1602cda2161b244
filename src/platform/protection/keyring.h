#pragma once

#include <memory>
#include <optional>
#include <string>

#include <qcorotask.h>

namespace tessaly {

// One secret per name in the user's desktop keyring. Every call is made on the GUI thread.
class Keyring {
public:
    virtual ~Keyring() = default;

    // The secret, or nothing when the keyring holds none under the name. A keyring that refuses,
    // is locked or fails raises UserProtectionException.
    virtual QCoro::Task<std::optional<std::string>> read(std::string name) = 0;
    virtual QCoro::Task<> write(std::string name, std::string secret) = 0;
    virtual QCoro::Task<> remove(std::string name) = 0;

    // Whether the desktop offers a keyring service, running or startable on demand.
    virtual bool isOffered() = 0;
};

// The desktop's keyring. Reaching it loads the session bus and the keyring's client, which only
// the app does: it installs the keyring at start-up (setDesktopKeyring). Without one (a program
// without the app's start-up) the keyring is absent, as where no keyring service runs: not
// offered, and each call raises UserProtectionException (KeyringFailed).
std::shared_ptr<Keyring> desktopKeyring();
// Installs (or, with nullptr, removes) the desktop's keyring.
void setDesktopKeyring(std::shared_ptr<Keyring> keyring);

}  // namespace tessaly
