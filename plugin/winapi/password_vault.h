#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "plugin/winapi/replaceable.h"

// Stands in for the Windows Runtime PasswordVault, the credential locker of earlier versions of
// the app. There is no such locker on this platform: the stand-in is a store inside the process,
// empty unless something adds to it.
namespace tessaly::winapi {

// Where the vault's credentials are kept. Tests replace it (to hold legacy items, or to fail).
class PasswordVaultStore {
public:
    virtual ~PasswordVaultStore() = default;
    // Runs when a vault object is created; raises HResultError when the store cannot be had.
    virtual void Open() {}
    // The password of the credential, nothing when there is none; may raise HResultError.
    virtual std::optional<std::string> Find(std::string_view resource, std::string_view userName) = 0;
    virtual void Add(std::string_view resource, std::string_view userName, std::string_view password) = 0;
    // False when there was no such credential; may raise HResultError.
    virtual bool Remove(std::string_view resource, std::string_view userName) = 0;
};

class InProcessPasswordVaultStore : public PasswordVaultStore {
public:
    InProcessPasswordVaultStore();
    ~InProcessPasswordVaultStore() override;

    std::optional<std::string> Find(std::string_view resource, std::string_view userName) override;
    void Add(std::string_view resource, std::string_view userName, std::string_view password) override;
    bool Remove(std::string_view resource, std::string_view userName) override;

private:
    struct Credentials;
    std::unique_ptr<Credentials> m_credentials;
};

// The store in use: one in-process store for the whole run unless a test installed another.
Replaceable<PasswordVaultStore>& PasswordVaultStores();
using ScopedPasswordVaultStore = ScopedReplacement<PasswordVaultStore, &PasswordVaultStores>;

class PasswordCredential {
public:
    PasswordCredential(std::string resource, std::string userName, std::shared_ptr<PasswordVaultStore> store);

    const std::string& Resource() const { return m_resource; }
    const std::string& UserName() const { return m_userName; }
    // Fetches the password from the vault; HRESULT_FROM_WIN32(ERROR_NOT_FOUND) when it is gone.
    void RetrievePassword();
    const std::string& Password() const { return m_password; }

private:
    std::string m_resource;
    std::string m_userName;
    std::string m_password;
    std::shared_ptr<PasswordVaultStore> m_store;
};

class PasswordVault {
public:
    // Raises what opening the store raises.
    PasswordVault();

    void Add(std::string_view resource, std::string_view userName, std::string_view password);
    // The credential without its password; HRESULT_FROM_WIN32(ERROR_NOT_FOUND) ("Element not
    // found.") when there is none.
    PasswordCredential Retrieve(std::string_view resource, std::string_view userName) const;
    void Remove(const PasswordCredential& credential);

private:
    std::shared_ptr<PasswordVaultStore> m_store;
};

}  // namespace tessaly::winapi
