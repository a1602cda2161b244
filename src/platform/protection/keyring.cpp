/*
 * Hands out the keyring installed at start-up, or else one shared object that refuses every read,
 * write and removal, so callers need no null check.
 */
#include "platform/protection/keyring.h"

#include <utility>

#include <sodium.h>

#include "platform/protection/user_protection_exception.h"

namespace tessaly {
namespace {

class AbsentKeyring final : public Keyring {
public:
    QCoro::Task<std::optional<std::string>> read(std::string) override
    {
        refuse();
        // Not reached, as refuse() throws, but it makes the function a coroutine, so the exception
        // arrives when the task is awaited.
        co_return std::nullopt;
    }
    QCoro::Task<> write(std::string, std::string secret) override
    {
        // Must come before refuse(), which leaves the function by throwing.
        sodium_memzero(secret.data(), secret.size());
        refuse();
        co_return;
    }
    QCoro::Task<> remove(std::string) override
    {
        refuse();
        co_return;
    }
    bool isOffered() override { return false; }

private:
    static void refuse()
    {
        throw UserProtectionException(UserProtectionException::Reason::KeyringFailed, "no desktop keyring in this program");
    }
};

std::shared_ptr<Keyring>& installedKeyring()
{
    static std::shared_ptr<Keyring> installed;
    return installed;
}

}  // namespace

std::shared_ptr<Keyring> desktopKeyring()
{
    // Checked on each call, so installing or removing a keyring affects the next caller.
    if (const std::shared_ptr<Keyring>& installed = installedKeyring()) return installed;
    static const auto absent = std::make_shared<AbsentKeyring>();
    return absent;
}

void setDesktopKeyring(std::shared_ptr<Keyring> keyring)
{
    installedKeyring() = std::move(keyring);
}

}  // namespace tessaly
