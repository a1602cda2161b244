/*
 * Seals and opens secrets with a symmetric key that is read from the keyring once and then kept in
 * memory. protect() and unprotect() both obtain it through key(), where an async lock lets one
 * caller at a time look it up, and only protect() may create a missing key. The service fixes its
 * mode and keyring when it is built, so the desktop keyring has to be installed before the first
 * use of instance().
 */
#include "platform/protection/user_protection.h"

#include <cstdlib>
#include <exception>
#include <utility>

#include <sodium.h>

#include "core/base64.h"
#include "platform/files/app_data_folder.h"
#include "platform/log/local_logger.h"
#include "platform/protection/user_protection_exception.h"

namespace tessaly {
namespace {

using Reason = UserProtectionException::Reason;

constexpr std::string_view kSealedPrefix = "tessaly-keyring:1:";
constexpr std::size_t kNonceSize = crypto_secretbox_NONCEBYTES;
// Ties libsodium's key length to the 32-byte Key array, whose raw pointer is passed without a
// length.
static_assert(crypto_secretbox_KEYBYTES == 32);

std::unique_ptr<UserProtection>& appService()
{
    static std::unique_ptr<UserProtection> service;
    return service;
}

std::unique_ptr<UserProtection> chooseAppService()
{
    const char* setting = std::getenv("TESSALY_KEYRING");
    const std::string_view wanted = setting ? setting : "";
    const std::optional<std::string> dataHome = AppDataFolder::getPath();
    // The path is part of the entry's name, so a data folder at another path looks up another key.
    std::string keyName = "protection key of " + dataHome.value_or("(no data folder)");
    std::shared_ptr<Keyring> keyring = desktopKeyring();
    using Mode = UserProtection::Mode;
    if (wanted == "off")
        return std::make_unique<UserProtection>(Mode::PlainFiles, keyring, keyName, "TESSALY_KEYRING=off");
    // "on" skips the check for an offered keyring, so a missing service shows up as an exception
    // at first use instead of plain files. Any other text behaves like an unset variable.
    if (wanted != "on" && !keyring->isOffered())
        return std::make_unique<UserProtection>(Mode::PlainFiles, keyring, keyName,
                                                "no keyring service on the session bus");
    return std::make_unique<UserProtection>(Mode::Keyring, keyring, keyName);
}

void wipe(std::string& text)
{
    sodium_memzero(text.data(), text.size());
}

}  // namespace

UserProtection::UserProtection(Mode mode, std::shared_ptr<Keyring> keyring, std::string keyName,
                               std::string plainReason)
    : m_mode(mode), m_keyring(std::move(keyring)), m_keyName(std::move(keyName)), m_plainReason(std::move(plainReason))
{
    // A repeated start returns 1, so only a negative result is a failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

UserProtection::~UserProtection()
{
    if (m_key) sodium_memzero(m_key->data(), m_key->size());
}

UserProtection& UserProtection::instance()
{
    std::unique_ptr<UserProtection>& service = appService();
    if (!service) service = chooseAppService();
    return *service;
}

void UserProtection::resetForTesting()
{
    // References obtained from instance() earlier are invalid after this.
    appService().reset();
}

bool UserProtection::isSealed(std::string_view stored)
{
    return stored.starts_with(kSealedPrefix);
}

void UserProtection::notePlainFilesOnce()
{
    if (m_plainLogged) return;
    m_plainLogged = true;
    try {
        LocalLogger::write("Desktop keyring not used (" + m_plainReason +
                           "): secrets at rest stay in files readable by the user only");
    } catch (const std::exception&) {
        // No data folder to log in yet: the next use tries again.
        m_plainLogged = false;
    }
}

QCoro::Task<const UserProtection::Key*> UserProtection::key(bool createWhenMissing)
{
    // Held across the keyring calls: two first sealings at once could otherwise both find no entry
    // and each write its own key, leaving one value sealed under a key that was overwritten.
    AsyncLock::Guard guard = co_await m_keyLock.acquire();
    // The pointer stays valid as long as the service, since a key once set is neither replaced nor
    // cleared before destruction.
    if (m_key) co_return &*m_key;
    std::optional<std::string> stored = co_await m_keyring->read(m_keyName);
    if (stored) {
        Bytes bytes;
        try {
            bytes = base64Decode(*stored);
        } catch (const std::exception&) {
        }
        wipe(*stored);
        // Also catches a failed decoding, which leaves bytes empty. The entry is reported and not
        // replaced, because a new key could not open values sealed before.
        if (bytes.size() != std::tuple_size_v<Key>) {
            sodium_memzero(bytes.data(), bytes.size());
            throw UserProtectionException(Reason::WrongKey, "the keyring's entry is not a key");
        }
        m_key.emplace();
        std::copy(bytes.begin(), bytes.end(), m_key->begin());
        sodium_memzero(bytes.data(), bytes.size());
        co_return &*m_key;
    }
    if (!createWhenMissing) throw UserProtectionException(Reason::KeyMissing);
    Key fresh;
    crypto_secretbox_keygen(fresh.data());
    std::string text = base64Encode(std::span<const std::uint8_t>(fresh.data(), fresh.size()));
    // write() receives its own copy of the text, so this one can be wiped before waiting for the
    // keyring.
    auto written = m_keyring->write(m_keyName, text);
    wipe(text);
    co_await written;
    // Cached only once the keyring has accepted it; after a failed write the next call starts
    // again, and nothing has been sealed under a lost key.
    m_key = fresh;
    sodium_memzero(fresh.data(), fresh.size());
    co_return &*m_key;
}

QCoro::Task<std::string> UserProtection::protect(std::string value)
{
    if (m_mode == Mode::PlainFiles) {
        notePlainFilesOnce();
        co_return value;
    }
    const Key* wrapping = nullptr;
    try {
        wrapping = co_await key(true);
    } catch (...) {
        wipe(value);
        throw;
    }
    // Nonce, authentication tag and ciphertext in one buffer: a 5-byte value takes 24 + 16 + 5 =
    // 45 bytes, which become 60 Base64 characters after the prefix.
    std::vector<unsigned char> sealed(kNonceSize + crypto_secretbox_MACBYTES + value.size());
    // A new nonce for each sealing, as secretbox needs under a repeated key; sealing the same
    // value twice gives different texts.
    randombytes_buf(sealed.data(), kNonceSize);
    crypto_secretbox_easy(sealed.data() + kNonceSize, reinterpret_cast<const unsigned char*>(value.data()),
                          value.size(), sealed.data(), wrapping->data());
    wipe(value);
    co_return std::string(kSealedPrefix) + base64Encode(std::span<const std::uint8_t>(sealed.data(), sealed.size()));
}

QCoro::Task<std::string> UserProtection::unprotect(std::string stored)
{
    if (m_mode == Mode::PlainFiles) notePlainFilesOnce();
    // Comes before the mode check, so plain values are returned in both modes without asking the
    // keyring.
    if (!isSealed(stored)) co_return stored;
    if (m_mode == Mode::PlainFiles) throw UserProtectionException(Reason::KeyringOff, m_plainReason);
    const Key* wrapping = co_await key(false);
    Bytes sealed;
    try {
        sealed = base64Decode(std::string_view(stored).substr(kSealedPrefix.size()));
    } catch (const std::exception&) {
    }
    // Keeps the unsigned subtraction below from wrapping around. Exactly 40 bytes is allowed and
    // opens to an empty value; text that failed to decode has 0 bytes and stops here.
    if (sealed.size() < kNonceSize + crypto_secretbox_MACBYTES) throw UserProtectionException(Reason::WrongKey);
    std::string value(sealed.size() - kNonceSize - crypto_secretbox_MACBYTES, '\0');
    // The tag is verified while opening, so a changed text and a different key both end as
    // WrongKey.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(value.data()), sealed.data() + kNonceSize,
                                   sealed.size() - kNonceSize, sealed.data(), wrapping->data()) != 0) {
        throw UserProtectionException(Reason::WrongKey);
    }
    co_return value;
}

QCoro::Task<std::string> protectValue(std::string value)
{
    // A plain function: a failure to set up the service is thrown at the call, while sealing
    // errors arrive through the task.
    return UserProtection::instance().protect(std::move(value));
}

QCoro::Task<std::string> unprotectValue(std::string stored)
{
    return UserProtection::instance().unprotect(std::move(stored));
}

}  // namespace tessaly
