/*
 * Gives the extension requests one ExtensionVault interface over both orchestrator kinds by
 * wrapping each orchestrator in a template adapter. A lookup object holds the functions that list
 * the descriptions and find a vault by index; by default they query the vault list orchestrator at
 * each call, so nothing found is cached here. The lookup is one shared, replaceable object,
 * reached through extensionVaultLookup() and put back by resetExtensionVaultLookup().
 */
#include "browser/requests/extension_vault.h"

#include <utility>

#include "state/vaults/vault_list_orchestrator.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/pro/pro_vault_orchestrator.h"

namespace tessaly {

namespace {

// The same operations on either orchestrator kind.
template <class Orchestrator>
class OrchestratorExtensionVault final : public ExtensionVault {
public:
    explicit OrchestratorExtensionVault(std::shared_ptr<Orchestrator> vault) : m_vault(std::move(vault)) {}

    std::shared_ptr<const UnlockedVaultElements> unlockedElements() const override { return m_vault->unlockedState(); }
    AccessLevel accessLevel(const std::string& elementId) const override { return m_vault->accessLevel(elementId); }
    void resetAutolockDelay() override { m_vault->resetAutolockDelay(); }

    QCoro::Task<bool> createInternetAccount(std::string login, std::string name, std::string parentID,
                                            std::string password, std::vector<std::string> urls) override
    {
        // The local copy lives in the coroutine frame and keeps the orchestrator alive across the
        // suspension, even when the caller drops this adapter before the task ends. Reading
        // m_vault after a co_await would need `this` to be still there. The three edits below do
        // the same.
        const auto vault = m_vault;
        co_return co_await vault->createInternetAccount(std::move(login), std::move(name), std::nullopt,
                                                        std::move(parentID), std::move(password), std::nullopt,
                                                        std::move(urls));
    }
    QCoro::Task<> editInternetAccountLogin(std::string id, std::string login) override
    {
        const auto vault = m_vault;
        co_await vault->editInternetAccountLogin(std::move(id), std::move(login), true);
    }
    QCoro::Task<> editInternetAccountPassword(std::string id, std::string password) override
    {
        const auto vault = m_vault;
        co_await vault->editInternetAccountPassword(std::move(id), std::move(password), true);
    }
    QCoro::Task<> addInternetAccountUrl(std::string id, std::string url) override
    {
        const auto vault = m_vault;
        co_await vault->addInternetAccountUrl(std::move(id), std::move(url));
    }

private:
    std::shared_ptr<Orchestrator> m_vault;
};

template <class Orchestrator, class Map>
std::shared_ptr<ExtensionVault> adapted(const Map& map, std::int64_t index)
{
    // The cast gives null both for a null entry and for an orchestrator of another type, so either
    // case reaches the caller as "no vault" rather than as an adapter around nothing.
    auto vault = std::dynamic_pointer_cast<Orchestrator>(map.find(index));
    if (!vault) return nullptr;
    return std::make_shared<OrchestratorExtensionVault<Orchestrator>>(std::move(vault));
}

ExtensionVaultLookup vaultListLookup()
{
    return ExtensionVaultLookup{
        .descriptions = [] { return vaultListOrchestrator().value(); },
        .persoVault =
            [](std::int64_t index) {
                return adapted<PersoVaultOrchestrator>(vaultListOrchestrator().persoVaults(), index);
            },
        .proVault =
            [](std::int64_t index) {
                return adapted<ProVaultOrchestrator>(vaultListOrchestrator().proVaults(), index);
            },
    };
}

}  // namespace

ExtensionVaultLookup& extensionVaultLookup()
{
    static ExtensionVaultLookup lookup = vaultListLookup();
    return lookup;
}

void resetExtensionVaultLookup()
{
    // Assigns into the existing object, so references handed out earlier stay valid and see the
    // default functions again.
    extensionVaultLookup() = vaultListLookup();
}

}  // namespace tessaly
