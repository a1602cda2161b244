/*
 * Seals key files with AES-256-GCM under one random 32-byte key kept in the desktop keyring, or
 * passes them through as they are when no keyring is used. Seal and Open fetch that key through
 * Key, which reads the keyring on first need and then keeps the value in memory. Keyring access
 * goes through QtKeychain jobs on the application's thread, with direct D-Bus calls to tell a
 * locked keyring from an empty one. chooseSealing picks between keyring and plain files, one
 * KeyFileSealing per setting and folder. Failures leave as HResultError.
 */
#include "plugin/winapi/keyring_sealing.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <string_view>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEventLoop>
#include <QThread>
#include <QtDebug>
#include <openssl/evp.h>
#include <qt6keychain/keychain.h>

#include "plugin/winapi/cryptography.h"
#include "plugin/winapi/hresult.h"
#include "plugin/winapi/hresult_error.h"
#include "plugin/winapi/key_files.h"

namespace tessaly::winapi {
namespace {

// Marks a sealed file and starts its layout: 18 bytes of magic, 12 of nonce, the ciphertext, 16 of
// tag. A change here makes existing sealed files read as plain ones.
constexpr std::string_view kSealedMagic = "tessaly-keyring:1:";
constexpr std::size_t kWrappingKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr const char* kKeyringService = "Tessaly";
constexpr const char* kSecretsBusName = "org.freedesktop.secrets";

// [[noreturn]] lets callers with a result type end a branch here without a return.
[[noreturn]] void refuse(HRESULT code, const char* why)
{
    throw HResultError(code, why);
}

// Starts as OtherError, so an answer nobody filled in cannot pass for success.
struct KeychainAnswer {
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
    bool done = false;
};

// Shared by the waiting caller and the job's handler through a shared_ptr: a caller that gives up
// leaves the handler a live object to write to.
struct PendingKeychainJob {
    std::mutex mutex;
    std::condition_variable finished;
    KeychainAnswer answer;
};

// Starts the job on the application's thread; the answer arrives in `pending`.
void startKeychainJob(const std::shared_ptr<PendingKeychainJob>& pending, bool write, const QString& name,
                      const QByteArray& data)
{
    QKeychain::Job* job = nullptr;
    if (write) {
        auto* writing = new QKeychain::WritePasswordJob(QString::fromLatin1(kKeyringService));
        writing->setBinaryData(data);
        job = writing;
    } else {
        job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kKeyringService));
    }
    // QtKeychain could otherwise fall back to storing the secret unencrypted when it finds no
    // keyring.
    job->setInsecureFallback(false);
    job->setKey(name);
    // Runs on the thread that emits finished. The data is copied out here because the job deletes
    // itself afterwards.
    QObject::connect(job, &QKeychain::Job::finished, [pending, write](QKeychain::Job* done) {
        std::lock_guard lock(pending->mutex);
        pending->answer.error = done->error();
        if (!write && done->error() == QKeychain::NoError)
            pending->answer.data = static_cast<QKeychain::ReadPasswordJob*>(done)->binaryData();
        // Set after the error and data, under the same lock, so a waiter that sees done also sees
        // the whole answer.
        pending->answer.done = true;
        pending->finished.notify_all();
    });
    job->start();
}

// Runs one keyring job and waits for its result, whichever thread calls. A keyring error comes
// back in the answer for throwIfRefused to judge; only a missing or ending application raises
// here.
KeychainAnswer runKeychainJob(bool write, const std::string& name, std::span<const std::uint8_t> data = {})
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) refuse(NTE_FAIL, "no application to reach the keyring from");
    auto pending = std::make_shared<PendingKeychainJob>();
    const QString key = QString::fromStdString(name);
    QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    // On the application's thread a plain wait would block the event loop that delivers the
    // answer, so a nested loop keeps handling events until the job is done. Other events of the
    // application are handled meanwhile too.
    if (QThread::currentThread() == application->thread()) {
        startKeychainJob(pending, write, key, bytes);
        QEventLoop loop;
        while (!pending->answer.done) loop.processEvents(QEventLoop::WaitForMoreEvents);
    } else {
        // The lambda holds its own copies of the name and data, since it may run after this caller
        // has given up.
        QMetaObject::invokeMethod(application, [pending, write, key, bytes] { startKeychainJob(pending, write, key, bytes); },
                                  Qt::QueuedConnection);
        std::unique_lock lock(pending->mutex);
        // The application's thread stops answering once it quits: give up then.
        while (!pending->finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return pending->answer.done; })) {
            if (!QCoreApplication::instance() || QCoreApplication::closingDown()) refuse(NTE_FAIL, "the application is ending");
        }
    }
    WipeMemory(bytes.data(), static_cast<std::size_t>(bytes.size()));
    std::lock_guard lock(pending->mutex);
    return std::move(pending->answer);
}

// Lets EntryNotFound through, because for Read a missing entry is a result and not a failure.
void throwIfRefused(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound: return;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser: refuse(NTE_DEVICE_NOT_READY, "the desktop keyring is locked or refused access");
    default: refuse(NTE_FAIL, "the desktop keyring failed");
    }
}

// A blocking call on the session bus. A reply without arguments counts as a failure, so callers
// may take arguments().at(0) unchecked.
QDBusMessage secretServiceCall(const QString& path, const QString& interface, const QString& method,
                               const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kSecretsBusName), path, interface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        refuse(NTE_FAIL, "the desktop keyring failed");
    return reply;
}

// A locked Secret Service collection answers a lookup as if nothing were stored once its unlock
// prompt fails: its Locked property tells the two apart.
bool secretServiceLocked()
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    // With no Secret Service running, as on a desktop that offers only KWallet, there is no Locked
    // property to ask for and a missing entry is taken at its word.
    if (!bus || !bus->isServiceRegistered(QString::fromLatin1(kSecretsBusName)).value()) return false;
    const QDBusMessage alias = secretServiceCall(QStringLiteral("/org/freedesktop/secrets"),
                                                 QStringLiteral("org.freedesktop.Secret.Service"),
                                                 QStringLiteral("ReadAlias"), {QStringLiteral("default")});
    const QString collection = qdbus_cast<QDBusObjectPath>(alias.arguments().at(0)).path();
    // The path "/" is the Secret Service's way of saying that no collection has the alias.
    if (collection.isEmpty() || collection == QLatin1String("/")) return false;
    const QDBusMessage locked = secretServiceCall(
        collection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
        {QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked")});
    // Properties.Get wraps its value in a D-Bus variant, hence the two steps to reach the bool.
    return qdbus_cast<QDBusVariant>(locked.arguments().at(0)).variant().toBool();
}

// True when a known keyring service is running or the bus can start it on demand. Nothing is
// started or unlocked here, so a keyring that is offered may still refuse later.
bool keyringOffered()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    const QDBusReply<QStringList> startable = bus.interface()->activatableServiceNames();
    for (const char* name : {kSecretsBusName, "org.kde.kwalletd5", "org.kde.kwalletd6"}) {
        const QString service = QString::fromLatin1(name);
        if (bus.interface()->isServiceRegistered(service).value()) return true;
        if (startable.isValid() && startable.value().contains(service)) return true;
    }
    return false;
}

// Frees the cipher context on each way out, including when refuse throws; freeing a null context
// is harmless in OpenSSL.
struct GcmContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~GcmContext() { EVP_CIPHER_CTX_free(ctx); }
};

// Encrypts or decrypts with one code path. The tag is an output when sealing and an input when
// opening. The nonce must be 12 bytes, the length OpenSSL assumes for GCM when none is set.
SecureBytes sealWithGcm(bool seal, const SecureBytes& key, std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> input,
                std::span<std::uint8_t> tag)
{
    GcmContext cipher;
    SecureBytes output(input.size() + 16);
    int written = 0;
    int last = 0;
    // The order matters: when opening, the expected tag must be set before the final step, which
    // compares it; when sealing, the tag exists only after that step. Decrypted bytes are returned
    // only once the final step has succeeded, so a wrong key or a changed file yields NTE_BAD_DATA
    // and no data.
    const bool ok =
        cipher.ctx && EVP_CipherInit_ex(cipher.ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce.data(), seal ? 1 : 0) == 1 &&
        EVP_CipherUpdate(cipher.ctx, output.data(), &written, input.data(), static_cast<int>(input.size())) == 1 &&
        (seal || EVP_CIPHER_CTX_ctrl(cipher.ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag.size()), tag.data()) == 1) &&
        EVP_CipherFinal_ex(cipher.ctx, output.data() + written, &last) == 1 &&
        (!seal || EVP_CIPHER_CTX_ctrl(cipher.ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag.size()), tag.data()) == 1);
    if (!ok) refuse(seal ? NTE_FAIL : NTE_BAD_DATA, "the key file does not open with the keyring's key");
    output.resize(static_cast<std::size_t>(written + last));
    return output;
}

// "on" takes the keyring without looking for one, "off" never takes it, and other values depend on
// keyringOffered.
std::shared_ptr<KeyFileSealing> chooseSealing()
{
    const char* setting = std::getenv("TESSALY_KEYRING");
    const std::string_view wanted = setting ? setting : "";
    const std::filesystem::path folder = PlatformKeyFolder();
    const std::string keyName = "platform keys of " + folder.string();
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<KeyFileSealing>> chosen;
    std::lock_guard lock(mutex);
    // The setting is part of the map key, so "off" and "on" for the same folder give two separate
    // sealings. A repeated lookup returns the first object with its cached key, and the log line
    // is not written again.
    const std::string id = std::string(wanted) + "|" + keyName;
    if (auto found = chosen.find(id); found != chosen.end()) return found->second;
    std::shared_ptr<KeyringSecrets> keyring;
    if (wanted == "on" || (wanted != "off" && keyringOffered())) {
        keyring = std::make_shared<DesktopKeyringSecrets>();
    } else {
        qInfo("Desktop keyring not used (%s): the platform keys stay in files readable by the user only",
              wanted == "off" ? "TESSALY_KEYRING=off" : "no keyring service on the session bus");
    }
    return chosen[id] = std::make_shared<KeyFileSealing>(std::move(keyring), keyName);
}

}  // namespace

std::optional<SecureBytes> DesktopKeyringSecrets::Read(const std::string& name)
{
    KeychainAnswer answer = runKeychainJob(false, name);
    throwIfRefused(answer.error);
    if (answer.error == QKeychain::EntryNotFound) {
        // Without this check a locked keyring would look empty, and Key could go on to store a new
        // key under the same name, leaving the files sealed under the old one unreadable.
        if (secretServiceLocked()) refuse(NTE_DEVICE_NOT_READY, "the desktop keyring is locked");
        return std::nullopt;
    }
    SecureBytes secret(answer.data.begin(), answer.data.end());
    WipeMemory(answer.data.data(), static_cast<std::size_t>(answer.data.size()));
    return secret;
}

void DesktopKeyringSecrets::Write(const std::string& name, std::span<const std::uint8_t> secret)
{
    throwIfRefused(runKeychainJob(true, name, secret).error);
}

KeyFileSealing::KeyFileSealing(std::shared_ptr<KeyringSecrets> keyring, std::string keyName)
    : m_keyring(std::move(keyring)), m_keyName(std::move(keyName))
{
}

// Input shorter than the magic, empty input included, counts as plain.
bool KeyFileSealing::IsSealed(std::span<const std::uint8_t> stored)
{
    return stored.size() >= kSealedMagic.size() &&
           std::equal(kSealedMagic.begin(), kSealedMagic.end(), stored.begin());
}

// Returns the wrapping key from memory, else from the keyring, else freshly made if allowed. Must
// not be called without a keyring, which Seal and Open check first. The lock is held throughout,
// so two threads cannot each create a key.
SecureBytes KeyFileSealing::Key(bool createWhenMissing)
{
    std::lock_guard lock(m_mutex);
    if (m_key) return *m_key;
    std::optional<SecureBytes> stored = m_keyring->Read(m_keyName);
    if (stored) {
        if (stored->size() != kWrappingKeySize) refuse(NTE_BAD_DATA, "the keyring's entry is not a key");
        m_key = std::move(stored);
        return *m_key;
    }
    // Open comes here for a file that is already sealed, and a new key could not open it.
    if (!createWhenMissing) refuse(NTE_BAD_KEYSET, "the desktop keyring holds no key for the platform keys");
    SecureBytes fresh = CryptographicBuffer::GenerateRandom(kWrappingKeySize);
    // Stored before it is cached: if the write raises, m_key stays empty and no file gets sealed
    // under a key that the keyring does not hold.
    m_keyring->Write(m_keyName, fresh);
    m_key = fresh;
    return fresh;
}

SecureBytes KeyFileSealing::Seal(std::span<const std::uint8_t> plain)
{
    if (!m_keyring) return SecureBytes(plain.begin(), plain.end());
    const SecureBytes key = Key(true);
    SecureBytes sealed(kSealedMagic.begin(), kSealedMagic.end());
    // A new nonce for each sealing, because GCM loses its protection when a nonce repeats under
    // one key.
    const SecureBytes nonce = CryptographicBuffer::GenerateRandom(kNonceSize);
    std::uint8_t tag[kTagSize] = {};
    const SecureBytes body = sealWithGcm(true, key, nonce, plain, tag);
    // Open relies on this order. A 100-byte input becomes 18 + 12 + 100 + 16 = 146 bytes.
    sealed.insert(sealed.end(), nonce.begin(), nonce.end());
    sealed.insert(sealed.end(), body.begin(), body.end());
    sealed.insert(sealed.end(), std::begin(tag), std::end(tag));
    return sealed;
}

SecureBytes KeyFileSealing::Open(std::span<const std::uint8_t> stored)
{
    // Plain files are accepted even when a keyring is in use.
    if (!IsSealed(stored)) return SecureBytes(stored.begin(), stored.end());
    if (!m_keyring) refuse(NTE_DEVICE_NOT_READY, "the key file is sealed and the desktop keyring is not used");
    const SecureBytes key = Key(false);
    const std::span<const std::uint8_t> rest = stored.subspan(kSealedMagic.size());
    // Keeps the subtraction below from wrapping around. For a 146-byte file rest is 128 bytes,
    // which leaves 128 - 12 - 16 = 100 of ciphertext; exactly 28 means an empty plaintext.
    if (rest.size() < kNonceSize + kTagSize) refuse(NTE_BAD_DATA, "the key file is damaged");
    std::uint8_t tag[kTagSize];
    std::copy(rest.end() - kTagSize, rest.end(), tag);
    return sealWithGcm(false, key, rest.first(kNonceSize), rest.subspan(kNonceSize, rest.size() - kNonceSize - kTagSize), tag);
}

Replaceable<KeyFileSealing>& KeyFileSealings()
{
    // Built on the first call, which C++ makes thread-safe.
    static Replaceable<KeyFileSealing> sealings(&chooseSealing);
    return sealings;
}

}  // namespace tessaly::winapi
