#include "plugin/winapi/password_vault.h"

#include <map>
#include <mutex>

#include "plugin/winapi/hresult.h"

namespace tessaly::winapi {
namespace {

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

Replaceable<PasswordVaultStore>& PasswordVaultStores()
{
    static Replaceable<PasswordVaultStore> stores([]() -> std::shared_ptr<PasswordVaultStore> {
        static const auto inProcess = std::make_shared<InProcessPasswordVaultStore>();
        return inProcess;
    });
    return stores;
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

PasswordVault::PasswordVault() : m_store(PasswordVaultStores().Get())
{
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
