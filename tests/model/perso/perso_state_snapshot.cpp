/*
 * Flattens an unlocked vault state into plain values and names the first field in which two such
 * snapshots disagree. The copy walks the state's lists in their own order, takes value records as
 * they are and turns view objects into records; the comparison then works on those copies alone.
 * Data that is not copied from a view is expected to be absent, so taking a snapshot can by itself
 * fail the running test.
 */
#include "perso_state_snapshot.h"

#include <gtest/gtest.h>

namespace tessaly::testing {

std::string PersoStateSnapshot::firstDifference(const PersoStateSnapshot& a,
                                                const PersoStateSnapshot& b)
{
// The macro turns the member name into the returned text, so a difference in the IBAN list yields
// "ibans". The first mismatch returns at once, so the order below decides which name is given when
// several fields differ.
#define TESSALY_COMPARE(field) \
    if (!(a.field == b.field)) return #field;
    TESSALY_COMPARE(creditCards)
    TESSALY_COMPARE(ibans)
    TESSALY_COMPARE(devices)
    TESSALY_COMPARE(folders)
    TESSALY_COMPARE(secureCodes)
    TESSALY_COMPARE(internetAccounts)
    TESSALY_COMPARE(connectorAccounts)
    TESSALY_COMPARE(trustedContacts)
    TESSALY_COMPARE(sharedVaults)
    TESSALY_COMPARE(trashedInternetAccounts)
    TESSALY_COMPARE(trashedSecureCodes)
    TESSALY_COMPARE(trashedFolders)
    TESSALY_COMPARE(sharedVaultParentMap)
#undef TESSALY_COMPARE
    return {};
}

PersoStateSnapshot snapshotOf(const PersoVaultStateUnlocked& state)
{
    PersoStateSnapshot snapshot;
    snapshot.creditCards = state.creditCards();
    snapshot.ibans = state.ibans();
    snapshot.devices = state.devices();
    for (const auto& folder : state.folders()) {
        // Neither value goes into the folder record, so a folder that carried one would lose it
        // unnoticed. The expectations are non-fatal: the test is marked failed and the copy
        // continues.
        EXPECT_FALSE(folder->deletedAt());
        EXPECT_FALSE(folder->isOneElementSharedVault());
        snapshot.folders.push_back(
            {folder->id(), folder->name(), folder->parentID(), folder->isSharedVault()});
    }
    for (const auto& code : state.secureCodes()) {
        EXPECT_FALSE(code->deletedAt());
        snapshot.secureCodes.push_back(
            {{code->id(), code->parentID(), code->name(), code->code(), code->note()},
             code->isOneElementSharedVault()});
    }
    for (const auto& account : state.internetAccounts()) {
        EXPECT_FALSE(account->deletedAt());
        // Strength is not copied either, so it has to be absent for the snapshot to stand for the
        // whole account.
        EXPECT_FALSE(account->strength());
        snapshot.internetAccounts.push_back(
            {{account->id(), account->parentID(), account->name(), account->urls(),
              account->login(), account->password(), account->note(), account->totp()},
             account->isOneElementSharedVault()});
    }
    for (const auto& account : state.connectorAccounts()) {
        snapshot.connectorAccounts.push_back(
            {{account->id(), account->parentID(), account->name(), account->url(),
              account->login(), account->password(), account->note(), account->accountData()},
             account->isOneElementSharedVault()});
    }
    snapshot.trustedContacts = state.trustedContacts();
    for (const auto& [key, vault] : state.sharedVaults()) {
        // The recipients start empty and are filled below in the vault's order, which then counts
        // when two snapshots are compared.
        PersoStateSnapshot::Vault entry{key, vault.name, {}, vault.deletedAt};
        for (const PersoSharedVaultRecipient& recipient : vault.recipients) {
            entry.recipients.emplace_back(recipient.index, recipient.name, recipient.serverId);
        }
        snapshot.sharedVaults.push_back(std::move(entry));
    }
    snapshot.trashedInternetAccounts = state.trashedInternetAccounts();
    snapshot.trashedSecureCodes = state.trashedSecureCodes();
    snapshot.trashedFolders = state.trashedFolders();
    // The pairs keep the map's iteration order, so the same pairs met in another order make the
    // snapshots unequal.
    for (const auto& [key, parent] : state.sharedVaultParentMap()) {
        snapshot.sharedVaultParentMap.emplace_back(key, parent);
    }
    return snapshot;
}

}  // namespace tessaly::testing
