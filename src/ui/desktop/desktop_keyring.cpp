/*
 * Stores, reads and removes named secrets in the desktop's keyring through QtKeychain. Each
 * operation prepares one job, awaits its end in finishing, then lets throwIfFailed turn an error
 * into a UserProtectionException. A read that finds no entry also asks the Secret Service over
 * D-Bus whether its default collection is locked. isOffered stands apart: it starts no job and
 * only asks the session bus which keyring services exist.
 */
#include "ui/desktop/desktop_keyring.h"

#include <memory>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QString>
#include <qcorosignal.h>
#include <qt6keychain/keychain.h>
#include <sodium.h>

#include "platform/protection/user_protection_exception.h"

namespace tessaly {

// Outside the anonymous namespace: coroutine frames hold it.
struct KeyringJobDeleter {
    // The coroutine may be resumed from within the job's own finished signal, where a plain delete
    // would destroy the object that is still emitting.
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

namespace {

using Reason = UserProtectionException::Reason;

// Gives back a job that is configured but not started; write still has to add its data before
// finishing starts it.
template <typename JobType>
std::unique_ptr<JobType, KeyringJobDeleter> keyringJob(const std::string& name)
{
    std::unique_ptr<JobType, KeyringJobDeleter> job(new JobType(QString::fromLatin1(DesktopKeyring::kService)));
    // By default a job deletes itself once finished. Here its error and data are read after that
    // point and the unique_ptr owns it, so self-deletion would leave a dangling pointer and a
    // second delete.
    job->setAutoDelete(false);
    // Without a usable keyring the job must fail instead of falling back to plain text storage.
    job->setInsecureFallback(false);
    job->setKey(QString::fromStdString(name));
    return job;
}

// Raises the job's failure; a missing entry is left to the caller.
void throwIfFailed(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound: return;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        throw UserProtectionException(Reason::KeyringRefused, job.errorString().toStdString());
    default: throw UserProtectionException(Reason::KeyringFailed, job.errorString().toStdString());
    }
}

// Only borrows the job: the caller has to keep it alive until this task completes. It does not
// look at the outcome, so throwIfFailed must follow.
QCoro::Task<> finishing(QKeychain::Job* job)
{
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

constexpr const char* kSecretService = "org.freedesktop.secrets";

// The strings are taken by value so that the coroutine's frame owns them across the suspension. A
// D-Bus error comes back as an ordinary message and raises nothing, so callers check the reply's
// type before reading its arguments.
QCoro::Task<QDBusMessage> secretServiceCall(QString path, QString interface, QString method, QVariantList arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kSecretService), path, interface, method);
    call.setArguments(arguments);
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(call));
    if (!watcher.isFinished()) co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}

// A locked Secret Service collection answers a lookup as if the entry did not exist once its
// unlock prompt fails or is dismissed: whether the default collection is locked tells the two
// apart. Raises when that cannot be known.
QCoro::Task<bool> defaultCollectionLocked()
{
    // When the service is not running, for instance where another keyring is in use, there is no
    // lock to ask about and the missing entry is taken as missing.
    if (!QDBusConnection::sessionBus().interface()->isServiceRegistered(QString::fromLatin1(kSecretService)).value())
        co_return false;
    const QVariantList aliasArguments{QString::fromLatin1("default")};
    auto aliasCall = secretServiceCall(QString::fromLatin1("/org/freedesktop/secrets"),
                                       QString::fromLatin1("org.freedesktop.Secret.Service"),
                                       QString::fromLatin1("ReadAlias"), aliasArguments);
    const QDBusMessage alias = co_await aliasCall;
    if (alias.type() != QDBusMessage::ReplyMessage || alias.arguments().isEmpty())
        throw UserProtectionException(Reason::KeyringFailed, alias.errorMessage().toStdString());
    const QString collection = qdbus_cast<QDBusObjectPath>(alias.arguments().at(0)).path();
    // No default collection yet: nothing was ever stored.
    if (collection.isEmpty() || collection == QLatin1String("/")) co_return false;
    const QVariantList lockedArguments{QString::fromLatin1("org.freedesktop.Secret.Collection"),
                                       QString::fromLatin1("Locked")};
    auto lockedCall = secretServiceCall(collection, QString::fromLatin1("org.freedesktop.DBus.Properties"),
                                        QString::fromLatin1("Get"), lockedArguments);
    const QDBusMessage locked = co_await lockedCall;
    if (locked.type() != QDBusMessage::ReplyMessage || locked.arguments().isEmpty())
        throw UserProtectionException(Reason::KeyringFailed, locked.errorMessage().toStdString());
    // Properties.Get wraps its answer in a D-Bus variant, so the boolean has to be unwrapped
    // first.
    co_return qdbus_cast<QDBusVariant>(locked.arguments().at(0)).variant().toBool();
}

}  // namespace

QCoro::Task<std::optional<std::string>> DesktopKeyring::read(std::string name)
{
    auto job = keyringJob<QKeychain::ReadPasswordJob>(name);
    co_await finishing(job.get());
    throwIfFailed(*job);
    // An empty result tells the caller that nothing is stored under this name, so a locked keyring
    // has to raise instead; otherwise an existing secret would look as if it had never been saved.
    if (job->error() == QKeychain::EntryNotFound) {
        const bool locked = co_await defaultCollectionLocked();
        if (locked) throw UserProtectionException(Reason::KeyringRefused, "the keyring is locked");
        co_return std::nullopt;
    }
    QByteArray data = job->binaryData();
    std::string secret(data.constData(), static_cast<std::size_t>(data.size()));
    sodium_memzero(data.data(), static_cast<std::size_t>(data.size()));
    co_return secret;
}

QCoro::Task<> DesktopKeyring::write(std::string name, std::string secret)
{
    auto job = keyringJob<QKeychain::WritePasswordJob>(name);
    QByteArray data(secret.data(), static_cast<qsizetype>(secret.size()));
    // The byte array already has its own copy, so the parameter can be wiped here, before the
    // first suspension.
    sodium_memzero(secret.data(), secret.size());
    job->setBinaryData(data);
    sodium_memzero(data.data(), static_cast<std::size_t>(data.size()));
    co_await finishing(job.get());
    throwIfFailed(*job);
}

QCoro::Task<> DesktopKeyring::remove(std::string name)
{
    auto job = keyringJob<QKeychain::DeletePasswordJob>(name);
    co_await finishing(job.get());
    // A missing entry does not raise, so removing the same name twice succeeds.
    throwIfFailed(*job);
}

bool DesktopKeyring::isOffered()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    const QStringList services{"org.freedesktop.secrets", "org.kde.kwalletd5", "org.kde.kwalletd6"};
    const QDBusReply<QStringList> startable = bus.interface()->activatableServiceNames();
    for (const QString& service : services) {
        if (bus.interface()->isServiceRegistered(service).value()) return true;
        // A service that is not running still counts when the bus can start it on demand. If the
        // list of startable services cannot be fetched, only the running ones count.
        if (startable.isValid() && startable.value().contains(service)) return true;
    }
    return false;
}

}  // namespace tessaly
