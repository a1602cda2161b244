#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/requests/extension_vault.h"

namespace tessaly::testing {

// An unlocked state's element lists as a test writes them.
class ElementLists final : public UnlockedVaultElements {
public:
    explicit ElementLists(VaultElementLists lists) : UnlockedVaultElements(std::move(lists)) {}
};

std::shared_ptr<const FolderState> folderState(std::string id, std::string name, std::string parent = "0_0",
                                          bool isSharedVault = false);
std::shared_ptr<const InternetAccountState> accountState(std::string id, std::string name, std::string parent = "0_0",
                                                    std::string login = "", std::string password = "",
                                                    std::vector<std::string> urls = {},
                                                    std::optional<TotpUrlDescriptor> totp = std::nullopt);

// A vault held in memory: its elements, the user's level per element (owner when not listed),
// and the writes asked of it, in order ("create <login>|<name>|<parent>|<password>|<urls>",
// "login <id> <value>", "password <id> <value>", "url <id> <value>").
class MemoryVault final : public ExtensionVault {
public:
    MemoryVault(std::vector<std::shared_ptr<const FolderState>> folders,
                std::vector<std::shared_ptr<const InternetAccountState>> accounts);

    std::shared_ptr<const UnlockedVaultElements> unlockedElements() const override;
    AccessLevel accessLevel(const std::string& elementId) const override;
    void resetAutolockDelay() override { ++autolockResets; }
    QCoro::Task<bool> createInternetAccount(std::string login, std::string name, std::string parentID,
                                            std::string password, std::vector<std::string> urls) override;
    QCoro::Task<> editInternetAccountLogin(std::string id, std::string login) override;
    QCoro::Task<> editInternetAccountPassword(std::string id, std::string password) override;
    QCoro::Task<> addInternetAccountUrl(std::string id, std::string url) override;

    bool locked = false;
    std::shared_ptr<const UnlockedVaultElements> elements;
    std::map<std::string, AccessLevel> levels;
    std::vector<std::string> writes;
    int autolockResets = 0;
    // What createInternetAccount answers: false for an identical account.
    bool creates = true;
    // Thrown by the next write.
    std::exception_ptr failure;
    // Awaited by every write before it is recorded.
    std::function<QCoro::Task<>()> duringWrite;

private:
    QCoro::Task<> write(std::string entry);
};

}  // namespace tessaly::testing
