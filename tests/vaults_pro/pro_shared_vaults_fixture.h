#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/elements/element_id.h"
#include "pro_access_fixture.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/run_task.h"
#include "vaults/perso/perso_shared_vault_orchestrator_interface.h"
#include "vaults/pro/pro_shared_vault_orchestrator_interface.h"
#include "vaults/pro/pro_vault_offline_cache.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/shared/pro_shared_vault_methods.h"
#include "vaults/shared/pro_shared_vault_orchestrator.h"
#include "vaults/shared/shared_vault_orchestration.h"

namespace tessaly::testing {

// The root folder of a professional shared vault as its vault addresses it.
inline std::string rootOf(std::int64_t sharedVaultId)
{
    return ElementIDX::stateID(sharedVaultId, ElementIDX::rootFolderID);
}

// The first view of that name, or null.
template <class View>
std::shared_ptr<const View> viewNamed(const std::vector<std::shared_ptr<const View>>& views, const std::string& name)
{
    for (const auto& view : views) {
        if (view->name() == name) return view;
    }
    return nullptr;
}

// Where the vault places that shared vault, as its content says.
inline std::optional<std::string> placementOf(const ProVaultOrchestrator& vault, std::int64_t sharedVaultId)
{
    const auto& map = vault.content().sharedVaultParentMap;
    const std::string* folder = map ? findIn(*map, std::to_string(sharedVaultId)) : nullptr;
    return folder ? std::optional<std::string>(*folder) : std::nullopt;
}

// Two colleagues of one organisation (more on demand), each with an unlocked vault whose shared
// vaults the real orchestration builds.
class ProSharedVaultsTest : public ProAccessTest {
protected:
    void SetUp() override
    {
        ProAccessTest::SetUp();
        installSharedVaultOrchestration();
        alice = unlockedColleague("alice");
        bob = unlockedColleague("bob");
    }
    void TearDown() override
    {
        setPersoSharedVaultFactory(nullptr);
        ProAccessTest::TearDown();
    }

    std::shared_ptr<ProVaultOrchestrator> unlockedColleague(const std::string& name)
    {
        return realVault(enrolUnlocked(newEmail(name)));
    }
    static std::optional<std::int64_t> recordedCount(const ProVaultOrchestrator& vault, std::int64_t id)
    {
        const auto& counts = vault.nbRecipientsNotifier.value();
        const auto found = counts.find(id);
        return found == counts.end() ? std::nullopt : std::optional<std::int64_t>(found->second);
    }
    static bool offlineCopyHolds(const ProVaultOrchestrator& vault, std::int64_t id)
    {
        const auto copy = runTask(ProVaultOfflineCache::readOfflineCache(vault.description().index()));
        if (!copy) return false;
        return std::any_of(copy->sharedVaults.begin(), copy->sharedVaults.end(),
                           [id](const ProSharedVaultRemoteData& held) { return held.id == id; });
    }
    std::int64_t recipientIdOf(std::int64_t id, const ProVaultOrchestrator& member)
    {
        for (const auto& recipient : runTask(alice->proApi()->getRecipientsForSharedVaults(id))) {
            if (recipient.email == member.description().email()) return recipient.id;
        }
        throw std::runtime_error("not a recipient");
    }

    // Alice shares a new folder `name` holding one account `account`; Bob, an editor of it, has
    // it after a synchronisation. Its identifier.
    std::int64_t sharedWithBobAsEditor(const std::string& name, const std::string& account)
    {
        const std::int64_t id = runTask(createProSharedVault(alice, name), kServerDeadline);
        runTask(alice->createInternetAccount("ada", account, std::nullopt, rootOf(id), "pw-" + account, std::nullopt,
                                             {"https://" + account + ".example"}, true),
                kServerDeadline);
        runTask(inviteRecipientToProSharedVault(alice, id, bob->description().email()), kServerDeadline);
        runTask(updateRecipientsRightsOnProSharedVault(alice, {recipientIdOf(id, *bob)}, id, AccessLevel::EditorAccess),
                kServerDeadline);
        runTask(bob->launchFullSynchro(false, false), kServerDeadline);
        return id;
    }

    // The content the organisation server holds for that shared vault, opened with Alice's key.
    RawProSharedVaultContent onServer(std::int64_t sharedVaultId)
    {
        return ProSharedVaultOrchestrator::fromRemoteData(runTask(alice->proApi()->getSharedVaultData(sharedVaultId)),
                                                          alice->content().sharingKeyPair)
            ->content();
    }
    bool existsOnServer(std::int64_t sharedVaultId)
    {
        try {
            runTask(alice->proApi()->getSharedVaultData(sharedVaultId));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    std::shared_ptr<ProVaultOrchestrator> alice;
    std::shared_ptr<ProVaultOrchestrator> bob;
};

}  // namespace tessaly::testing
