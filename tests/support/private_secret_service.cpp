/*
 * Starts a session bus and a keyring daemon of the test's own, with their files under one
 * temporary root. The order matters: the bus gives the address, the keyring is started with it,
 * and only then is this process pointed at the same bus. The constructor returns once the secrets
 * service is seen on the bus, and throws if a daemon fails.
 */
#include "support/private_secret_service.h"

#include <stdexcept>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcessEnvironment>

#include "support/run_task.h"

namespace tessaly::testing {

PrivateSecretService::PrivateSecretService()
{
    if (!m_root.isValid()) throw std::runtime_error("no temporary folder");
    const QString root = m_root.path();
    for (const char* folder : {"home", "data", "config", "run"}) QDir(root).mkpath(folder);
    QFile::setPermissions(root + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1", "--address=unix:path=" + root + "/run/bus"});
    if (!m_bus.waitForStarted()) throw std::runtime_error("dbus-daemon does not start");
    // Also stops waiting when the daemon exits; the line read is then empty and the check below
    // throws.
    spinUntil([&] { return m_bus.canReadLine() || m_bus.state() == QProcess::NotRunning; });
    m_address = m_bus.readLine().trimmed().toStdString();
    if (m_address.empty()) throw std::runtime_error("dbus-daemon gave no address");

    // Starts empty, so the keyring daemon gets only the variables inserted here.
    QProcessEnvironment environment;
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    environment.insert("HOME", root + "/home");
    environment.insert("XDG_DATA_HOME", root + "/data");
    environment.insert("XDG_CONFIG_HOME", root + "/config");
    environment.insert("XDG_RUNTIME_DIR", root + "/run");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(m_address));
    m_keyring.setProcessEnvironment(environment);
    m_keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --unlock reads the login keyring's password on stdin, creating the keyring when needed.
    m_keyring.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    if (!m_keyring.waitForStarted()) throw std::runtime_error("gnome-keyring-daemon does not start");
    m_keyring.write("test password");
    // Ends the daemon's standard input, which marks the end of the password.
    m_keyring.closeWriteChannel();

    // Has to precede the first sessionBus() call in the process, because Qt opens that connection
    // once and then shares it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(m_address));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) throw std::runtime_error("private session bus unreachable");
    spinUntil([&] {
        return bus.interface()->isServiceRegistered("org.freedesktop.secrets").value() ||
               m_keyring.state() == QProcess::NotRunning;
    });
    if (m_keyring.state() == QProcess::NotRunning) throw std::runtime_error("gnome-keyring-daemon ended");
}

PrivateSecretService::~PrivateSecretService()
{
    // The keyring goes first, while the bus it uses still runs.
    for (QProcess* process : {&m_keyring, &m_bus}) {
        process->terminate();
        if (!process->waitForFinished(5000)) process->kill();
        process->waitForFinished(5000);
    }
}

void useUnreachableSessionBus(const QTemporaryDir& folder)
{
    // Nothing here creates a socket at this path; a session connection already open is unaffected.
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder.path() + "/no-bus").toUtf8());
}

}  // namespace tessaly::testing
