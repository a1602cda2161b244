#include "plugin/winapi/password_vault.h"

#include <map>
#include <mutex>

#include "plugin/winapi/hresult.h"

namespace tessaly::winapi {
namespace {

std::mutex& storeMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<PasswordVaultStore>& currentStore()
{
    static std::shared_ptr<PasswordVaultStore> store = std::make_shared<InProcessPasswordVaultStore>();
    return store;
}

[[noreturn]] void throwNotFound()
{
    throw PlatformError(HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
}

}  // namespace

struct InProcessPasswordVaultStore::Credentials {
    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, std::string, std::less<>> byResourceAndUser;
};

InProcessPasswordVaultStore::InProcessPasswordVaultStore() : m_credentials(std::make_unique<Credentials>()) {}

InProcessPasswordVaultStore::~InProcessPasswordVaultStore() = default;

std::optional<std::string> InProcessPasswordVaultStore::Find(std::string_view resource, std::string_view userName)
{
    std::lock_guard lock(m_credentials->mutex);
    const auto it = m_credentials->byResourceAndUser.find(std::pair(std::string(resource), std::string(userName)));
    if (it == m_credentials->byResourceAndUser.end()) return std::nullopt;
    return it->second;
}

void InProcessPasswordVaultStore::Add(std::string_view resource, std::string_view userName, std::string_view password)
{
    std::lock_guard lock(m_credentials->mutex);
    m_credentials->byResourceAndUser[std::pair(std::string(resource), std::string(userName))] = std::string(password);
}

bool InProcessPasswordVaultStore::Remove(std::string_view resource, std::string_view userName)
{
    std::lock_guard lock(m_credentials->mutex);
    return m_credentials->byResourceAndUser.erase(std::pair(std::string(resource), std::string(userName))) > 0;
}

ScopedPasswordVaultStore::ScopedPasswordVaultStore(std::shared_ptr<PasswordVaultStore> store)
{
    std::lock_guard lock(storeMutex());
    m_previous = std::exchange(currentStore(), std::move(store));
}

ScopedPasswordVaultStore::~ScopedPasswordVaultStore()
{
    std::lock_guard lock(storeMutex());
    currentStore() = std::move(m_previous);
}

PasswordCredential::PasswordCredential(std::string resource, std::string userName,
                                       std::shared_ptr<PasswordVaultStore> store)
    : m_resource(std::move(resource)), m_userName(std::move(userName)), m_store(std::move(store))
{
}

void PasswordCredential::RetrievePassword()
{
    std::optional<std::string> password = m_store->Find(m_resource, m_userName);
    if (!password) throwNotFound();
    m_password = std::move(*password);
}

PasswordVault::PasswordVault()
{
    {
        std::lock_guard lock(storeMutex());
        m_store = currentStore();
    }
    m_store->Open();
}

void PasswordVault::Add(std::string_view resource, std::string_view userName, std::string_view password)
{
    m_store->Add(resource, userName, password);
}

PasswordCredential PasswordVault::Retrieve(std::string_view resource, std::string_view userName) const
{
    if (!m_store->Find(resource, userName)) throwNotFound();
    return PasswordCredential(std::string(resource), std::string(userName), m_store);
}

void PasswordVault::Remove(const PasswordCredential& credential)
{
    if (!m_store->Remove(credential.Resource(), credential.UserName())) throwNotFound();
}

}  // namespace tessaly::winapi
