/*
 * Provides two stacked fixtures. The first installs a recording factory for shared vaults, creates
 * Alice's vault at index 0 and Bob's at index 1, and can take two vaults through invitation,
 * acceptance and confirmation. The second makes them contacts during set-up and then gives Alice a
 * master password. From there a test asks Bob for the copies he holds: he synchronises and issues
 * a transfer code, the code is exchanged for text on the server, and that text is decrypted and
 * parsed into copies that can be tried against a password.
 */
#pragma once

// Two users' vaults on one local personal server that become trusted contacts, and the backups
// one keeps for the other.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/json_read.h"
#include "model/perso/data_backup.h"
#include "model/perso/device_pairing_data_to_transfer.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/settings/simple_storage.h"
#include "recording_shared_vault_factory.h"
#include "support/run_task.h"
#include "vaults/setup/perso_vault_create_method.h"
#include "vaults_fixture.h"

namespace tessaly::testing {

inline constexpr const char* kAlicePassword = "Alice-has-a-long-master-password";

// Cuts at each dash and keeps empty parts: "12-34-56" gives "12", "34" and "56", a code without a
// dash gives itself, and an empty code gives one empty part.
inline std::vector<std::string> splitCode(const std::string& code)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t dash = code.find('-'); dash != std::string::npos; dash = code.find('-', start)) {
        parts.push_back(code.substr(start, dash - start));
        start = dash + 1;
    }
    // The loop stores a part when it meets the dash after it, so the last part is added here.
    parts.push_back(code.substr(start));
    return parts;
}

inline std::vector<TessalyEvent> queueAndLog(const PersoVaultOrchestrator& vault)
{
    return contentOf(vault)->eventsInLogOrder();
}

// Counts exact matches of the tag; the result is 0 when no event carries it.
inline long countTag(const std::vector<TessalyEvent>& events, const std::string& tag)
{
    const std::vector<std::string> all = tags(events);
    return std::count(all.begin(), all.end(), tag);
}

// As on a device that never renewed the contacts' backups.
inline void clearForcedBackupUpdates(std::int64_t index)
{
    // The key is built from the vault index, so the flag of the other vault is left as it is.
    runTask(SimpleStorage::set(SimpleStorage::buildKeyForVault(index, "HAS_FORCED_BACKUP_UPDATES"), std::nullopt));
}

class PersoVaultSharing : public PersoVaultTest {
protected:
    void SetUp() override
    {
        PersoVaultTest::SetUp();
        factory = std::make_shared<RecordingSharedVaultFactory>();
        // Set before the vaults are created, so the recorder is already in place for whatever they
        // do from their creation on.
        setPersoSharedVaultFactory(factory);
        alice = createVault(0, "Alice's vault");
        bob = createVault(1, "Bob's vault");
    }
    void TearDown() override
    {
        // The factory is set through a free function and not held by the fixture alone, so it is
        // reset here to keep this test's recorder out of the next test.
        setPersoSharedVaultFactory(nullptr);
        PersoVaultTest::TearDown();
    }

    static std::string syncIdOf(const PersoVaultOrchestrator& vault) { return contentOf(vault)->metadata.syncID.value(); }

    // `inviter` invites `invitee`, who accepts; the inviter's next full synchronisation confirms.
    std::string becomeContacts(PersoVaultOrchestrator& inviter, const std::string& inviterName,
                               PersoVaultOrchestrator& invitee, const std::string& inviteeName)
    {
        // The order is fixed: the code must exist before the invitee can read it, and the data
        // read from it is what the invitee accepts.
        const PhysicalDataTransferDTO code =
            runTask(inviter.generateTrustedContactInvitation(inviterName, inviteeName, false));
        const TrustedContactData data = runTask(invitee.retrieveContactDataFromPairingCode(code.physicalTransferCodes));
        runTask(invitee.acceptTrustedContactRelationship(data, inviterName));
        runTask(inviter.launchFullSynchro());
        return data.contactRelationshipID;
    }

    // The text a one-time transfer code opens on the server.
    std::string openTransfer(const PhysicalDataTransferDTO& transfer, PhysicalDataTransferType type)
    {
        // With "12-34-56" the server is asked for "12" and "34", and the password is "3456". The
        // third part takes part in the decryption without being passed to the server call.
        const std::vector<std::string> parts = splitCode(transfer.physicalTransferCodes);
        EXPECT_THAT(parts, ::testing::SizeIs(3));
        const std::string encrypted = runTask(api().getPhysicalTransferEncryptedData(parts[0], parts[1], type));
        const DecryptionResult opened =
            runTask(TessalyCryptographyV2::decryptWithPassword(encrypted, parts[1] + parts[2]));
        EXPECT_TRUE(opened.authenticationSuccess);
        return opened.value.value_or("");
    }

    // Looks up by vault index as well as key, so the same key held by Alice and by Bob leads to
    // separate entries.
    std::shared_ptr<PersoSharedVaultOrchestrator> sharedVaultOf(const PersoVaultOrchestrator& vault, const std::string& key)
    {
        return factory->made(vault.description().index, key);
    }

    std::shared_ptr<RecordingSharedVaultFactory> factory;
    std::shared_ptr<PersoVaultOrchestrator> alice;
    std::shared_ptr<PersoVaultOrchestrator> bob;
};

class PersoVaultBackups : public PersoVaultSharing {
protected:
    void SetUp() override
    {
        PersoVaultSharing::SetUp();
        // The contacts exist before Alice has a password, so registering it happens with Bob
        // already there to keep a backup.
        relationship = becomeContacts(*alice, "Alice", *bob, "Bob");
        runTask(alice->registerPassword(kAlicePassword));
    }

    // Alice's second device, paired with her password.
    std::shared_ptr<PersoVaultOrchestrator> pairAliceDevice()
    {
        // The pairing data is a snapshot of Alice's content at this moment; later changes reach
        // the second device through synchronisation.
        auto pairing = DevicePairingDataToTransfer::fromContentJson(contentOf(*alice)->toJsonString());
        // Index 5 keeps the laptop's vault apart from those at 0 and 1, since all of them live in
        // one test process.
        auto second = runTask(PersoVaultCreateMethod::createPersoVaultFromPairingData(
            {5, "Alice's laptop"}, pairing, std::string(kAlicePassword)));
        // The new device goes first, so that Alice's synchronisation after it can pick up what it
        // sent.
        runTask(second->launchDeviceSynchro());
        runTask(alice->launchDeviceSynchro());
        return second;
    }

    // The copies of Alice's data backup that Bob hands back.
    std::vector<std::string> backupCopies()
    {
        // Bob synchronises first, so the copies he hands back include what has reached the server
        // by now.
        runTask(bob->launchFullSynchro());
        // Takes Bob's first contact to be Alice; the sync ID check below confirms it.
        const std::string bobsView = bob->trustedContacts()[0].contactRelationshipID;
        const DataBackupToRestore restore = DataBackupToRestore::fromJson(json::parseObject(
            openTransfer(runTask(bob->sendContactDataBackupToRestore(bobsView)), PhysicalDataTransferType::dataRecovery)));
        EXPECT_EQ(restore.contactSyncID, syncIdOf(*alice));
        std::vector<std::string> copies;
        // The field is itself JSON text, an array with one string per copy, so it needs a second
        // parse: ["x","y"] yields two copies.
        const boost::json::value list = json::parse(restore.encryptedDataBackup);
        for (const auto& copy : list.as_array()) {
            copies.emplace_back(copy.as_string());
        }
        return copies;
    }

    // A password that does not open the copy gives an empty optional instead of a test failure, so
    // a test can also check which passwords no longer fit.
    std::optional<DataBackupToEncrypt> openCopy(const std::string& copy, const std::string& password)
    {
        const DecryptionResult opened = runTask(TessalyCryptographyV2::decryptWithPassword(copy, password));
        if (!opened.authenticationSuccess) return std::nullopt;
        return DataBackupToEncrypt::fromJson(json::parseObject(*opened.value));
    }

    std::string relationship;
};

}  // namespace tessaly::testing
