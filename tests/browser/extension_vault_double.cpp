/*
 * Builds folder and account states and serves them from a vault held in memory. Reads are answered
 * from public fields that a test can change at any time. The create and edit calls all pass
 * through one private coroutine, which awaits an optional hook, logs the request as text and then
 * throws a pending failure. A logged write never alters the stored elements, so later reads still
 * return the old values.
 */
#include "browser/extension_vault_double.h"

namespace tessaly::testing {

std::shared_ptr<const FolderState> folderState(std::string id, std::string name, std::string parent, bool isSharedVault)
{
    return std::make_shared<const FolderState>(FolderState::Fields{
        .id = std::move(id), .name = std::move(name), .parentID = std::move(parent), .isSharedVault = isSharedVault});
}

std::shared_ptr<const InternetAccountState> accountState(std::string id, std::string name, std::string parent,
                                                    std::string login, std::string password,
                                                    std::vector<std::string> urls, std::optional<TotpUrlDescriptor> totp)
{
    return std::make_shared<const InternetAccountState>(InternetAccountState::Fields{.id = std::move(id),
                                                                                     .name = std::move(name),
                                                                                     .parentID = std::move(parent),
                                                                                     .urls = std::move(urls),
                                                                                     .login = std::move(login),
                                                                                     .password = std::move(password),
                                                                                     .totp = std::move(totp)});
}

MemoryVault::MemoryVault(std::vector<std::shared_ptr<const FolderState>> folders,
                         std::vector<std::shared_ptr<const InternetAccountState>> accounts)
    : elements(std::make_shared<ElementLists>(
          VaultElementLists{.folders = std::move(folders), .internetAccounts = std::move(accounts)}))
{
}

std::shared_ptr<const UnlockedVaultElements> MemoryVault::unlockedElements() const
{
    // Locking hides the elements without dropping them: clearing the flag brings the same object
    // back, and a pointer handed out earlier stays valid.
    return locked ? nullptr : elements;
}

AccessLevel MemoryVault::accessLevel(const std::string& elementId) const
{
    const auto found = levels.find(elementId);
    // An id that is in no folder or account also gets owner access, as nothing checks it against
    // the elements.
    return found == levels.end() ? AccessLevel(AccessLevel::OwnerAccess) : found->second;
}

// The entry is taken by value so that the coroutine owns the text while suspended; the edit
// methods hand back this task after their own strings are gone.
QCoro::Task<> MemoryVault::write(std::string entry)
{
    // If the hook throws, nothing is logged and the pending failure stays set for a later write.
    if (duringWrite) co_await duringWrite();
    writes.push_back(std::move(entry));
    // Clearing the failure before throwing limits it to one write, whose entry is already logged.
    if (const std::exception_ptr thrown = std::exchange(failure, nullptr)) std::rethrow_exception(thrown);
}

QCoro::Task<bool> MemoryVault::createInternetAccount(std::string login, std::string name, std::string parentID,
                                                     std::string password, std::vector<std::string> urls)
{
    std::string joined;
    // URLs "a" and "b" become "a,b"; an empty list leaves the entry ending in "|".
    for (const std::string& url : urls) joined += (joined.empty() ? "" : ",") + url;
    co_await write("create " + login + "|" + name + "|" + parentID + "|" + password + "|" + joined);
    // Read after the write, so the hook can still change the answer; a false answer is logged like
    // a true one.
    co_return creates;
}

QCoro::Task<> MemoryVault::editInternetAccountLogin(std::string id, std::string login)
{
    return write("login " + id + " " + login);
}

QCoro::Task<> MemoryVault::editInternetAccountPassword(std::string id, std::string password)
{
    return write("password " + id + " " + password);
}

QCoro::Task<> MemoryVault::addInternetAccountUrl(std::string id, std::string url)
{
    return write("url " + id + " " + url);
}

}  // namespace tessaly::testing
