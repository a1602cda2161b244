#pragma once

#include <memory>
#include <string>

#include <QProcess>
#include <QTemporaryDir>

namespace tessaly::testing {

// A Secret Service of the test's own: a private D-Bus session (dbus-daemon) with an unlocked
// gnome-keyring on it, in a temporary home, so that no test ever reaches the user's keyring. Works
// headless and as root. This process's session bus becomes the private one: create the fixture
// before anything talks to the session bus.
class PrivateSecretService {
public:
    PrivateSecretService();
    ~PrivateSecretService();
    PrivateSecretService(const PrivateSecretService&) = delete;
    PrivateSecretService& operator=(const PrivateSecretService&) = delete;

    const std::string& busAddress() const { return m_address; }

private:
    QTemporaryDir m_root;
    QProcess m_bus;
    QProcess m_keyring;
    std::string m_address;
};

// Points this process at a session bus where no one listens.
void useUnreachableSessionBus(const QTemporaryDir& folder);

}  // namespace tessaly::testing
