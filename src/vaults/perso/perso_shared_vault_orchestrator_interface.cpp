/*
 * Holds the one shared vault factory of the process and the lookups of the shared vault map. The
 * factory is null until the setter runs, so callers must test what the getter returns. The map is
 * a plain vector searched from the front, which keeps registration order, and its insertion
 * replaces an existing key so that a key appears once.
 */
#include "vaults/perso/perso_shared_vault_orchestrator_interface.h"

#include <algorithm>
#include <utility>

namespace tessaly {

namespace {

std::shared_ptr<PersoSharedVaultFactory>& installedSharedVaultFactory()
{
    static std::shared_ptr<PersoSharedVaultFactory> factory;
    return factory;
}

}  // namespace

void setPersoSharedVaultFactory(std::shared_ptr<PersoSharedVaultFactory> factory)
{
    installedSharedVaultFactory() = std::move(factory);
}

std::shared_ptr<PersoSharedVaultFactory> persoSharedVaultFactory()
{
    return installedSharedVaultFactory();
}

std::shared_ptr<PersoSharedVaultOrchestratorInterface> PersoSharedVaultMap::find(std::string_view key) const
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [key](const Entry& entry) { return entry.first == key; });
    // An absent key gives null, which is also what contains() tests.
    return found == m_entries.end() ? nullptr : found->second;
}

void PersoSharedVaultMap::insert(std::string key,
                                 std::shared_ptr<PersoSharedVaultOrchestratorInterface> orchestrator)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&key](const Entry& entry) { return entry.first == key; });
    if (found != m_entries.end()) {
        found->second = std::move(orchestrator);
    } else {
        m_entries.emplace_back(std::move(key), std::move(orchestrator));
    }
}

void PersoSharedVaultMap::erase(std::string_view key)
{
    std::erase_if(m_entries, [key](const Entry& entry) { return entry.first == key; });
}

}  // namespace tessaly
