/*
 * Drives vault orchestrators against a test organisation server and checks what synchronisation,
 * locks, unlocks, imports, exports and password resets leave in memory, on disk and on the server.
 * Changes are queued as events and sent by launchFullSynchro; a second orchestrator built from the
 * same description then plays another client or reads back what was stored. Faults set on the
 * server drop, delay or refuse requests, so the place where a test sets or clears them is part of
 * what it checks. Access reaches the content and queue directly, to take element ids and to plant
 * data without events.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>

#include <QCoreApplication>
#include <QThread>

#include <qcorotimer.h>

#include "core/base64.h"
#include "core/state_error.h"
#include "support/allocation_count.h"
#include "support/freed_memory_watch.h"
#include "support/import_of_codes.h"
#include "core/json_write.h"
#include "model/events/all_events.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "model/strength/password_strength_estimator.h"
#include "platform/files/pro_device_key_pair_persistor.h"
#include "platform/settings/lock_delay_persistor.h"
#include "model/exceptions/sharing_exceptions.h"
#include "platform/async/attempt.h"
#include "platform/async/shared_completion.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "pro_access_fixture.h"
#include "pro_vault_test_access.h"
#include "state/app/app_visibility.h"
#include "state/engine/listenable.h"
#include "state/text/lower_case.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "stories/preferences/autolock_preferences.h"
#include "support/run_task.h"
#include "vaults/pro/pro_password_reset_stories.h"
#include "vaults/pro/pro_vault_offline_cache.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/pro/unsent_events.h"

namespace tessaly {


namespace testing {
namespace {

using Access = ProVaultOrchestratorTestAccess;

// A shared vault with a fixed content and level.
class FixedSharedVault final : public ProSharedVaultOrchestratorInterface {
public:
    FixedSharedVault(std::int64_t id, AccessLevel level, RawProSharedVaultContent content)
        : m_id(id), m_level(level), m_content(std::move(content))
    {
    }
    std::int64_t id() const override { return m_id; }
    std::string name() const override { return "Shared " + std::to_string(m_id); }
    std::optional<AccessLevel> accessLevel() const override { return m_level; }
    const RawProSharedVaultContent& content() const override { return m_content; }
    std::string nextElementID() override { return m_content.nextElementID(); }
    // Events and remote data are dropped and synchronising ends at once, so a synchronisation
    // leaves the lists given at construction as they were.
    void addEvent(TessalyEvent) override {}
    void updateFromRemoteData(const ProSharedVaultRemoteData&) override {}
    QCoro::Task<> synchroniseSharedVault(std::shared_ptr<TessalyProApi>, PasswordOccurrences) override { co_return; }
    ProSharedVaultRemoteData getCachableSharedVaultData() const override { return {}; }

private:
    std::int64_t m_id;
    AccessLevel m_level;
    RawProSharedVaultContent m_content;
};

// A shared vault whose synchronisation does what the test says.
class ScriptedSharedVault final : public ProSharedVaultOrchestratorInterface {
public:
    ScriptedSharedVault(std::int64_t id, std::function<QCoro::Task<>()> synchronise)
        : m_id(id), m_synchronise(std::move(synchronise))
    {
    }
    std::int64_t id() const override { return m_id; }
    std::string name() const override { return "Scripted"; }
    std::optional<AccessLevel> accessLevel() const override { return AccessLevel::OwnerAccess; }
    const RawProSharedVaultContent& content() const override { return m_content; }
    std::string nextElementID() override { return m_content.nextElementID(); }
    void addEvent(TessalyEvent) override {}
    void updateFromRemoteData(const ProSharedVaultRemoteData&) override {}
    QCoro::Task<> synchroniseSharedVault(std::shared_ptr<TessalyProApi>, PasswordOccurrences) override
    {
        // The function is called through the member on purpose: when it is a coroutine lambda, its
        // captures live in the stored closure and not in the coroutine's frame, so this object has
        // to stay alive until the awaited task is over.
        co_await m_synchronise();
    }
    ProSharedVaultRemoteData getCachableSharedVaultData() const override { return {}; }

private:
    std::int64_t m_id;
    std::function<QCoro::Task<>()> m_synchronise;
    RawProSharedVaultContent m_content;
};

// Runs a task and records how it ended.
QCoro::Task<> watch(QCoro::Task<> task, std::shared_ptr<std::optional<std::exception_ptr>> ended)
{
    // The attempt keeps an exception as a value, so the watching task itself ends normally. The
    // shared optional stays empty while the task runs; once it has a value the run is over, and
    // the pointer inside tells how. It is shared because a caller may drop the returned task and
    // go on while this frame still needs the optional.
    const Attempt<> outcome = co_await attempt(std::move(task));
    *ended = outcome.failure();
}

class ProVaultOrchestratorTest : public ProAccessTest {
protected:
    void SetUp() override
    {
        ProAccessTest::SetUp();
        // Set after the base fixture's own set-up, so that set-up cannot replace it. The hook
        // counts instead of restarting anything, which lets a test see that a lock asked for a
        // restart and how many times.
        vaultAppHooks().restartApp = [this]() -> QCoro::Task<bool> {
            ++restarts;
            co_return true;
        };
    }

    // An enrolled vault with its first content, unlocked.
    std::shared_ptr<ProVaultOrchestrator> unlockedVault(const std::string& name)
    {
        return realVault(enrolUnlocked(newEmail(name)));
    }

    // A second orchestrator of the same vault and device, opened from the server.
    static std::shared_ptr<ProVaultOrchestrator> sameVaultElsewhere(const ProVaultOrchestrator& vault)
    {
        // Goes through the steps of an unlock without its screens: password, authentication, then
        // the content. The result has a content and a queue of its own, so nothing queued in the
        // given vault shows up here unless it was uploaded.
        auto other = std::make_shared<ProVaultOrchestrator>(vault.description());
        other->proApi()->setMasterPassword(std::string(kPassword));
        runTask(other->proApi()->fullReauth());
        runTask(other->initVaultData(false));
        return other;
    }

    // Calls of the restart hook so far in the test. A test that goes through several cases sets it
    // back to zero before each.
    int restarts = 0;
};

TEST_F(ProVaultOrchestratorTest, AnOutdatedUploadReplaysTheQueueAfterTheServersCounter)
{
    const auto vault = unlockedVault("merge");
    const auto other = sameVaultElsewhere(*vault);
    // The other side creates five folders and uploads first.
    for (int i = 0; i < 5; ++i) {
        const std::string id = Access::content(*other).nextElementID();
        other->addEvent(FolderCreationEvent(id, "Theirs " + std::to_string(i), "0_0"));
    }
    // From here the server's copy is newer than the one the first vault holds, which makes that
    // vault's next upload outdated.
    runTask(other->launchFullSynchro(false, false));
    const std::int64_t serverCounter = other->content().lastElementIndex;

    // Taken from a counter that has not seen the other side's upload, so these ids are already in
    // use on the server. With counters that both start at 0, the other side used 1 to 5 and these
    // are 1 and 2.
    const std::string first = Access::content(*vault).nextElementID();
    const std::string second = Access::content(*vault).nextElementID();
    vault->addEvent(FolderCreationEvent(first, "Mine", "0_0"));
    vault->addEvent(SecureCodeCreationEvent(second, "Door", "1234", first, std::nullopt));
    // The edition names the folder by its old id. If the replay renumbered the creation only, the
    // rename would land on one of the other side's folders.
    vault->addEvent(FolderEditionEvent(first, "Mine renamed", DateTime::now()));
    runTask(vault->launchFullSynchro(false, false));

    EXPECT_FALSE(vault->hasUnsentEvents());
    // The other side synchronises again to fetch the merged copy, so the checks read what the
    // server stored and not what the merging vault believes it sent.
    runTask(other->launchFullSynchro(false, false));
    const RawProVaultContent& merged = other->content();
    // Three events were replayed but only the two creations take an id. With a server counter of
    // 5, the folder becomes 6 and the code 7, the code's parent moves from 1 to 6, and the counter
    // ends at 7.
    EXPECT_EQ(merged.lastElementIndex, serverCounter + 2);
    const std::string renamedId = std::to_string(serverCounter + 1);
    const auto folder = std::find_if(merged.folderList.begin(), merged.folderList.end(),
                                     [](const FolderDTO& f) { return f.name == "Mine renamed"; });
    ASSERT_NE(folder, merged.folderList.end());
    EXPECT_EQ(folder->id, renamedId);
    // Five folders of the other side and one of this side: the rename changed the replayed folder
    // and did not add another.
    EXPECT_EQ(merged.folderList.size(), 6u);
    ASSERT_EQ(merged.secureCodeList.size(), 1u);
    EXPECT_EQ(merged.secureCodeList[0].id, std::to_string(serverCounter + 2));
    EXPECT_EQ(merged.secureCodeList[0].parentID, renamedId);
    // The vault that merged has to end with the same lists and counter as the server, or the next
    // ids it hands out would collide again.
    EXPECT_EQ(vault->content().folderList, merged.folderList);
    EXPECT_EQ(vault->content().lastElementIndex, merged.lastElementIndex);
}

TEST_F(ProVaultOrchestratorTest, ANewerServerCopyIsAdoptedWithoutUploadWhenNothingIsQueued)
{
    const auto vault = unlockedVault("adopt");
    const auto other = sameVaultElsewhere(*vault);
    other->addEvent(FolderCreationEvent(Access::content(*other).nextElementID(), "Theirs", "0_0"));
    runTask(other->launchFullSynchro(false, false));

    // The queue is empty while the server's copy is newer, so this run has something to fetch and
    // nothing to send.
    runTask(vault->launchFullSynchro(false, false));
    // An upload would have moved the stamp past the other side's.
    EXPECT_EQ(vault->lastUpdatedAt(), other->lastUpdatedAt());
    EXPECT_EQ(vault->content(), other->content());
    ASSERT_TRUE(vault->unlockedState());
    // The raw content and the state shown to the user are separate; adopting a copy has to rebuild
    // the second as well.
    EXPECT_EQ(vault->unlockedState()->folders().size(), 1u);
}

TEST_F(ProVaultOrchestratorTest, EventsAnUploadCouldNotSendSurviveALockAndTheNextUnlock)
{
    const auto vault = unlockedVault("transport");
    const std::int64_t index = vault->vaultIndex();
    // The fault stays in force through the failed upload and the lock, until
    // clearOrganisationFaults lifts it, so the folder cannot reach the server by another way in
    // between.
    addOrganisationFault({{"action", "drop"}, {"endpoint", "update-vault-data"}, {"times", 0}});
    vault->addEvent(FolderCreationEvent(Access::content(*vault).nextElementID(), "Offline", "0_0"));
    try {
        runTask(vault->launchFullSynchro(false, false));
    } catch (const std::exception&) {
        // Whether the run reports the failure depends on the server-move check; the queue is what counts.
    }
    // A failed upload must leave its event in the queue, since that is where the lock takes it
    // from.
    EXPECT_EQ(vault->eventQueue().size(), 1u);

    runTask(vault->lock(nullptr));
    EXPECT_FALSE(vault->isUnlocked());
    EXPECT_FALSE(vault->hasUnsentEvents());
    EXPECT_EQ(restarts, 1);
    // The lock has emptied the queue in memory, so the offline cache on disk is the place left
    // where the change can survive.
    const auto kept = runTask(ProVaultOfflineCache::readOfflineCache(index));
    ASSERT_TRUE(kept && kept->encryptedUnsentEvents);
    // Encrypted: the folder's name is not there to read.
    EXPECT_EQ(kept->toJsonString().find("Offline"), std::string::npos);

    // The unlock puts the kept event back in the queue and also applies it to the state: the
    // folder is shown although the server has never received it.
    ASSERT_TRUE(unlock(index, {{kPassword}}));
    ASSERT_EQ(vault->eventQueue().size(), 1u);
    ASSERT_TRUE(vault->unlockedState());
    EXPECT_EQ(vault->unlockedState()->folders().size(), 1u);

    clearOrganisationFaults();
    runTask(vault->launchFullSynchro(false, false));
    EXPECT_FALSE(vault->hasUnsentEvents());
    // A separate orchestrator shows that the folder reached the server; the first one would list
    // it from its own queue in either case.
    const auto other = sameVaultElsewhere(*vault);
    ASSERT_EQ(other->content().folderList.size(), 1u);
    EXPECT_EQ(other->content().folderList[0].name, "Offline");
    // Sent once: nothing is kept for the next unlock.
    const auto cache = runTask(ProVaultOfflineCache::readOfflineCache(index));
    ASSERT_TRUE(cache);
    EXPECT_FALSE(cache->encryptedUnsentEvents);
}

TEST_F(ProVaultOrchestratorTest, AnOfflineOpeningTakesBackTheUnsentEvents)
{
    const auto vault = unlockedVault("offline");
    const std::int64_t index = vault->vaultIndex();
    addOrganisationFault({{"action", "drop"}, {"endpoint", "update-vault-data"}, {"times", 0}});
    const TessalyEvent made = FolderCreationEvent(Access::content(*vault).nextElementID(), "Kept", "0_0");
    vault->addEvent(made);
    try {
        runTask(vault->launchFullSynchro(false, false));
    } catch (const std::exception&) {
    }
    runTask(vault->lock(nullptr));

    const auto cache = runTask(ProVaultOfflineCache::readOfflineCache(index));
    ASSERT_TRUE(cache);
    // No reauthentication here: the content comes from the cache passed in, and the password is
    // needed only to decrypt it.
    const auto offline = std::make_shared<ProVaultOrchestrator>(vault->description());
    offline->proApi()->setMasterPassword(std::string(kPassword));
    EXPECT_TRUE(runTask(offline->initVaultDataOffline(*cache)).empty());
    // Comparing with the very event that was queued checks the whole way through JSON, encryption
    // and back, not just that some event returned.
    EXPECT_EQ(offline->eventQueue(), std::vector<TessalyEvent>{made});
    ASSERT_EQ(offline->unlockedState()->folders().size(), 1u);
    EXPECT_EQ(offline->unlockedState()->folders()[0]->name(), "Kept");

    // Events that do not open with the password are left out; the vault still opens.
    const auto stranger = std::make_shared<ProVaultOrchestrator>(vault->description());
    stranger->proApi()->setMasterPassword(std::string(kPassword));
    RawProVaultOfflineCacheContent tampered = *cache;
    // The text is a valid empty list, so the password is the one thing wrong with it and the
    // failure has to come from the decryption, not from reading the list.
    tampered.encryptedUnsentEvents =
        runTask(TessalyCryptographyV2::encryptWithPassword("[]", "another password", false));
    runTask(stranger->initVaultDataOffline(tampered));
    EXPECT_TRUE(stranger->isUnlocked());
    EXPECT_FALSE(stranger->hasUnsentEvents());
}

// The vault's text in clear, as it is read after a download or from the offline copy with its
// unsent events, is wiped before its memory goes back; the values read from it are not this
// test's concern (only the text holds a code between its JSON quotes).
TEST_F(ProVaultOrchestratorTest, TheVaultsTextInClearIsWipedOnceRead)
{
    const std::string uploaded = "uploaded-code-5f1c9e";
    const std::string unsent = "unsent-code-82d4a7";
    const auto vault = unlockedVault("wiped");
    const std::int64_t index = vault->vaultIndex();
    // This code is uploaded and becomes part of the server's copy. The one added after the fault
    // stays unsent, so the cache ends up with both encrypted texts and each can be looked for by
    // its own value.
    vault->addEvent(SecureCodeCreationEvent(Access::content(*vault).nextElementID(), "Safe", uploaded, "0_0", std::nullopt));
    runTask(vault->launchFullSynchro(false, false));
    addOrganisationFault({{"action", "drop"}, {"endpoint", "update-vault-data"}, {"times", 0}});
    vault->addEvent(SecureCodeCreationEvent(Access::content(*vault).nextElementID(), "Door", unsent, "0_0", std::nullopt));
    try {
        runTask(vault->launchFullSynchro(false, false));
    } catch (const std::exception&) {
    }
    runTask(vault->lock(nullptr));
    clearOrganisationFaults();
    const auto cache = runTask(ProVaultOfflineCache::readOfflineCache(index));
    ASSERT_TRUE(cache && cache->encryptedUnsentEvents);

    const auto codes = [](const ProVaultOrchestrator& opened) {
        std::vector<std::string> held;
        for (const SecureCodeDTO& code : opened.content().secureCodeList) held.push_back(code.code);
        return held;
    };
    // Every call opens a fresh orchestrator from the same cache, so the two offline cases each
    // decrypt everything again under their own watch.
    const auto fromOfflineCopy = [&] {
        auto offline = std::make_shared<ProVaultOrchestrator>(vault->description());
        offline->proApi()->setMasterPassword(std::string(kPassword));
        runTask(offline->initVaultDataOffline(*cache));
        return offline;
    };
    struct Case {
        const char* name;
        std::string code;
        std::function<std::shared_ptr<ProVaultOrchestrator>()> open;
    };
    const Case cases[] = {
        {"the server's copy", uploaded, [&] { return sameVaultElsewhere(*vault); }},
        {"the offline copy", uploaded, fromOfflineCopy},
        {"the offline copy's unsent events", unsent, fromOfflineCopy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the watched block, so the orchestrator outlives the watch and its
        // content can still be checked afterwards.
        std::shared_ptr<ProVaultOrchestrator> opened;
        std::size_t unwiped = 0;
        const std::string quoted = '"' + c.code + '"';
        {
            // The watch covers the opening alone. The searched text is built before it and the
            // codes are copied out after it, so the test's own strings do not add to the count.
            const FreedMemoryWatch watch(quoted);
            opened = c.open();
            unwiped = watch.blocksHoldingIt();
        }
        // Without this check an opening that read nothing would also leave no block behind, and
        // the count of zero would prove nothing.
        EXPECT_THAT(codes(*opened), ::testing::Contains(c.code)) << "the text was read";
        EXPECT_EQ(unwiped, 0u);
    }
}

// The vault's text in clear is read where its decryption left it: not copied on its way to the
// worker that reads it, nor kept beside the tree read from it.
TEST_F(ProVaultOrchestratorTest, TheVaultsTextInClearIsReadWithoutCopies)
{
    // Eight MiB, or 8,388,608 bytes: large enough for a single extra copy of the text to stand out
    // from every small allocation around it.
    constexpr std::size_t kPadding = 8 << 20;
    const auto vault = unlockedVault("large-content");
    boost::json::object document = vault->content().toJson();
    // A member the content does not know is kept in lastReadJson, so the padding travels through
    // the whole reading without being a valid list of anything.
    document["fromANewerVersion"] = std::string(kPadding, 'x');
    std::string encrypted =
        runTask(TessalyCryptographyV2::encryptWithPassword(json::serialize(document), std::string(kPassword), true));
    // Counting starts once the text is encrypted, so the buffers used to prepare it are left out.
    const testing::AllocationCount count;
    // The encrypted string is handed over, not lent, which lets its own buffer be used for the
    // text in clear.
    const RawProVaultContent read = runTask(Access::decryptContent(*vault, std::move(encrypted)));
    EXPECT_EQ(read.lastReadJson.at("fromANewerVersion").as_string().size(), kPadding);
    // The tree's copy of the text, and little more.
    EXPECT_LT(count.bytes(), 2 * kPadding);
}

// The server's text kept for the offline copy is read where it lies: decrypting it copies neither
// it nor its place for the text in clear, and leaves it as it was.
TEST_F(ProVaultOrchestratorTest, AKeptEncryptedTextIsDecryptedWithoutACopy)
{
    constexpr std::size_t kPadding = 8 << 20;
    const auto vault = unlockedVault("large-content");
    boost::json::object document = vault->content().toJson();
    document["fromANewerVersion"] = std::string(kPadding, 'x');
    // Held as shared and constant, the way a text that is still needed afterwards is passed; the
    // other form of the call gives its string away.
    const auto kept = std::make_shared<const std::string>(
        runTask(TessalyCryptographyV2::encryptWithPassword(json::serialize(document), std::string(kPassword), true)));
    // A separate copy to compare with, made before the counting starts so that it does not weigh
    // on the limit.
    const std::string before = *kept;
    // Read out while the counter is alive, because the checks after the block need the figure
    // together with the size of the kept text.
    std::size_t bytes = 0;
    {
        const testing::AllocationCount count;
        const RawProVaultContent read = runTask(Access::decryptContent(*vault, kept));
        bytes = count.bytes();
        EXPECT_EQ(read.lastReadJson.at("fromANewerVersion").as_string().size(), kPadding);
    }
    EXPECT_EQ(*kept, before);
    // The text in clear (three quarters of the kept text) and the tree's copy of it; a copy of the
    // kept text, decrypted where it lies, would take a quarter more.
    EXPECT_LT(bytes, kept->size() / 8 * 7 + kPadding) << "the kept text is " << kept->size() << " bytes";
}

// A document larger than a first buffer, its secret near the start: every buffer the text grows
// out of held it.
TEST_F(ProVaultOrchestratorTest, TheVaultsTextInClearIsWipedOnceSent)
{
    const std::string code = "sent-code-e61b03";
    const std::string quoted = '"' + code + '"';
    struct Case {
        const char* name;
        bool uploadFails;
    };
    for (const Case c : {Case{"the upload", false}, Case{"the unsent events kept offline", true}}) {
        SCOPED_TRACE(c.name);
        // Each case enrols a vault of its own, so the second starts without the codes that the
        // first one uploaded.
        const auto vault = unlockedVault(std::string("sent") + (c.uploadFails ? "-kept" : ""));
        const auto addCode = [&](const std::string& title, const std::string& text) {
            vault->addEvent(SecureCodeCreationEvent(Access::content(*vault).nextElementID(), title, text, "0_0", std::nullopt));
        };
        addCode("Safe", code);
        // Forty texts of 200 characters put at least 8,000 characters after the secret, so the
        // buffer being written has to grow when the secret is already in it.
        for (int i = 0; i < 40; ++i) addCode("Padding " + std::to_string(i), std::string(200, 'p'));
        if (c.uploadFails) addOrganisationFault({{"action", "drop"}, {"endpoint", "update-vault-data"}, {"times", 0}});
        std::size_t unwiped = 0;
        {
            // The events are queued before the watch begins, so it covers only the writing and
            // encrypting done by the upload and, when that fails, by the lock.
            const FreedMemoryWatch watch(quoted);
            try {
                runTask(vault->launchFullSynchro(false, false));
                if (c.uploadFails) runTask(vault->lock(nullptr));
            } catch (const std::exception&) {
                // A failed upload may or may not throw. If it does, the lock in the block above
                // was skipped, and without this one the unsent events would not be written to the
                // offline cache.
                if (c.uploadFails) runTask(vault->lock(nullptr));
            }
            unwiped = watch.blocksHoldingIt();
        }
        // Lifted before the next orchestrator is opened and before the next case begins.
        clearOrganisationFaults();
        if (!c.uploadFails) {
            // Shows that the code was part of the uploaded text, without which the count of
            // unwiped blocks would say nothing.
            const auto elsewhere = sameVaultElsewhere(*vault);
            std::vector<std::string> held;
            for (const SecureCodeDTO& stored : elsewhere->content().secureCodeList) held.push_back(stored.code);
            EXPECT_THAT(held, ::testing::Contains(code)) << "the text was sent";
        } else {
            const auto cache = runTask(ProVaultOfflineCache::readOfflineCache(vault->vaultIndex()));
            EXPECT_TRUE(cache && cache->encryptedUnsentEvents) << "the events were kept";
        }
        EXPECT_EQ(unwiped, 0u);
    }
}

TEST_F(ProVaultOrchestratorTest, EachListedDeviceGetsABackupOnlyItsKeyOpens)
{
    const auto vault = unlockedVault("backups");
    std::vector<Base64KeyPair> devices;
    std::vector<DevicePasswordBackupPublicKey> keys;
    for (int i = 0; i < 3; ++i) {
        devices.push_back(TessalyCryptographyV2::generateEncryptionKeyPair());
        keys.push_back({"device-" + std::to_string(i), devices.back().publicKey});
    }
    // Planted in the content directly, so the backups are built from these three keys and not from
    // one registered by this device.
    Access::setBackupKeys(*vault, keys);
    const std::vector<ProPasswordBackup> backups = vault->buildPasswordBackups("New password 2!");
    ASSERT_EQ(backups.size(), 3u);
    for (std::size_t i = 0; i < backups.size(); ++i) {
        EXPECT_EQ(backups[i].deviceId, keys[i].deviceId);
        for (std::size_t j = 0; j < devices.size(); ++j) {
            // Each of the three backups is tried with each of the three private keys: the three
            // matching pairs must open and the other six must throw, so a wrong key is an error
            // and does not give a garbled password.
            if (i == j) {
                EXPECT_EQ(TessalyCryptographyV2::decryptWithPrivateKey(backups[i].encryptedPassword, devices[j]),
                          "New password 2!");
            } else {
                EXPECT_THROW(TessalyCryptographyV2::decryptWithPrivateKey(backups[i].encryptedPassword, devices[j]),
                             std::runtime_error);
            }
        }
    }
}

TEST_F(ProVaultOrchestratorTest, TheExportListsTheVaultThenItsCodesThenOwnedSharedVaults)
{
    const auto vault = unlockedVault("export");
    RawProVaultContent& content = Access::content(*vault);
    content.folderList.push_back({"1", "Work", "0_0"});
    // A key kept with an algorithm that has no link form is written without it.
    content.internetAccountList.push_back({.id = "2", .parentID = "1", .name = "Mail", .urls = {"", "https://mail.example"},
                                           .login = "me", .password = "pw",
                                           .totpV2 = TotpUrlDescriptor{.secret = "JBSWY3DP", .algorithm = "MD5"}});
    content.secureCodeList.push_back({"3", "0_0", "Door", "1234", std::nullopt});
    // Owned and edited contents both hold an account, so the difference between them in the export
    // can come only from the access level.
    RawProSharedVaultContent owned;
    owned.internetAccountList.push_back({.id = "1", .parentID = "0_0", .name = "Shared mail", .login = "us", .password = "spw"});
    owned.secureCodeList.push_back({"2", "0_0", "Safe", "9876", "in the office"});
    RawProSharedVaultContent edited;
    edited.internetAccountList.push_back({.id = "1", .parentID = "0_0", .name = "Not mine", .password = "x"});
    // Added first and still absent from the rows: an editor's access is not enough to export a
    // shared vault's passwords.
    Access::addSharedVault(*vault, std::make_shared<FixedSharedVault>(8, AccessLevel::EditorAccess, edited));
    Access::addSharedVault(*vault, std::make_shared<FixedSharedVault>(9, AccessLevel::OwnerAccess, owned));
    // The lists above were filled without events, so the state built from them has to be renewed
    // before the export.
    vault->rebuildFullState();

    const std::vector<ExportStructure> rows = vault->generateExport();
    // Two rows from the vault, its account and its code, and two from shared vault 9. The account
    // of shared vault 8 would have made five.
    ASSERT_EQ(rows.size(), 4u);
    // The empty address is dropped, parent id "1" is written as the folder's name, and the link
    // carries the secret without the MD5 algorithm.
    EXPECT_EQ(rows[0], (ExportStructure{"Mail", {"https://mail.example"}, "me", "pw", "", "Work", "otpauth://totp/?secret=JBSWY3DP"}));
    EXPECT_EQ(rows[1], (ExportStructure{"Door", {}, "", "1234", "", "", "", true}));
    EXPECT_EQ(rows[2].name, "Shared mail");
    // The folder is compared with that of the row before it, so the test asks that both shared
    // entries fall under the same folder without fixing what it is called.
    EXPECT_EQ(rows[3], (ExportStructure{"Safe", {}, "", "9876", "in the office", rows[2].folder, "", true}));
}

TEST_F(ProVaultOrchestratorTest, EventsQueuedWhileTheUploadRunsWaitForTheNextRun)
{
    const auto vault = unlockedVault("during");
    // Holds the answer back for 1,500 ms, which leaves time to queue another event while the
    // upload is still under way.
    addOrganisationFault({{"action", "delay"}, {"endpoint", "update-vault-data"}, {"ms", 1500}});
    vault->addEvent(FolderCreationEvent(Access::content(*vault).nextElementID(), "Sent", "0_0"));
    // A QCoro task starts running when it is called, so the synchronisation is already on its way
    // here and is only awaited further down.
    QCoro::Task<> synchro = vault->launchFullSynchro(false, false);
    // Once the server has matched the request, what it contains is settled. Queuing the second
    // folder before that could let it slip into the same upload.
    spinUntil([&] { return organisationFaultMatches() >= 1; });
    const TessalyEvent late = FolderCreationEvent(Access::content(*vault).nextElementID(), "Late", "0_0");
    vault->addEvent(late);
    runTask(std::move(synchro));

    // A successful upload may remove only the events it sent. Clearing the whole queue would lose
    // the folder added while it was waiting.
    EXPECT_EQ(vault->eventQueue(), std::vector<TessalyEvent>{late});
    runTask(vault->launchFullSynchro(false, false));
    EXPECT_FALSE(vault->hasUnsentEvents());
    const auto other = sameVaultElsewhere(*vault);
    EXPECT_EQ(other->content().folderList.size(), 2u);
}

TEST_F(ProVaultOrchestratorTest, AMergeSendsTheStatisticsOfWhatItUploads)
{
    const auto vault = unlockedVault("stats");
    const auto other = sameVaultElsewhere(*vault);
    for (const char* name : {"One", "Two"}) {
        other->addEvent(InternetAccountCreationEvent(Access::content(*other).nextElementID(), name,
                                                     std::vector<std::string>{}, "me", "secret", std::nullopt,
                                                     std::nullopt, "0_0", DateTime::now()));
    }
    runTask(other->launchFullSynchro(false, false));
    // The starting point: the two accounts counted here were uploaded by the other side, and the
    // vault that uploads next has not seen them yet.
    EXPECT_EQ(user(vault->description().email()).at("vaultStats").at("nbAccounts").as_int64(), 2);

    vault->addEvent(SecureCodeCreationEvent(Access::content(*vault).nextElementID(), "Door", "1234", "0_0", std::nullopt));
    runTask(vault->launchFullSynchro(false, false));
    const boost::json::value stats = user(vault->description().email()).at("vaultStats");
    // The uploading vault queued one code and no account, so a count of two shows that the
    // statistics are taken from the merged content and not from its earlier copy.
    EXPECT_EQ(stats.at("nbAccounts").as_int64(), 2);
    EXPECT_EQ(stats.at("nbCodes").as_int64(), 1);
}

// Rates by length, a password that holds the account's name, login or an address weak, and one
// that others use one step lower; notes whether it ever rated on the interface thread.
class LengthStrength final : public PasswordStrengthEstimator {
public:
    DetailedStrength getAccountDTOPasswordStrength(const InternetAccountDTO& account,
                                                   std::optional<std::int64_t> duplicateCount) const override
    {
        // The Qt application object lives on the interface thread, so comparing with its thread
        // tells whether a rating was made there.
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) onInterfaceThread = true;
        ++ratings;
        // A missing count is treated as no duplicates.
        const std::int64_t duplicates = duplicateCount.value_or(0);
        const std::string& password = account.password;
        // The search is case-sensitive: "medium-pw" does not hold the name "Medium". An empty name
        // or login would be found in any password and make it weak, so accounts rated here need
        // both.
        bool known = password.find(account.name) != std::string::npos || password.find(account.login) != std::string::npos;
        for (const std::string& url : account.urls) known = known || password.find(url) != std::string::npos;
        const std::size_t length = password.size();
        // Fewer than 6 characters is weak, 6 to 11 medium, and 12 or more strong. "medium-pw" has
        // 9 characters and is medium; "abc" is weak; a long password holding a known word is weak
        // whatever its length.
        const EntropicStrength entropic = known || length < 6 ? EntropicStrength::weak
                                          : length < 12       ? EntropicStrength::medium
                                                              : EntropicStrength::strong;
        AggStrength agg = entropic == EntropicStrength::weak ? AggStrength::red : AggStrength::green;
        // Lowers green to orange for a password that is shared or only medium. Red is left alone,
        // as there is no step below it.
        if (agg == AggStrength::green && (duplicates > 0 || entropic == EntropicStrength::medium)) agg = AggStrength::orange;
        return {agg, duplicates, entropic};
    }

    // Mutable because the rating method is const, and atomic because ratings may run on a worker
    // thread while the test reads or resets these from its own.
    mutable std::atomic<bool> onInterfaceThread{false};
    mutable std::atomic<int> ratings{0};
};

TEST_F(ProVaultOrchestratorTest, AnUploadsStatisticsAreRatedWhileItsContentIsSealed)
{
    const auto estimator = std::make_shared<LengthStrength>();
    setPasswordStrengthEstimator(estimator);
    const auto vault = unlockedVault("rated");
    struct Account {
        const char* name;
        std::vector<std::string> urls;
        const char* login;
        const char* password;
    };
    // Weak are Short by its length, Login and Name by the word they hold, and Address by its
    // second address, which catches a rating that looks only at the first. The two shared ones are
    // long enough to be strong and count as duplicates. Empty has no password to rate.
    const Account accounts[] = {
        {"Empty", {}, "ada", ""},
        {"Short", {"a.example"}, "ada", "abc"},
        {"Medium", {}, "ada", "medium-pw"},
        {"Strong", {"a.example", "b.example"}, "ada", "a long strong password"},
        {"Login", {}, "bob", "a long password for bob"},
        {"Name", {}, "ada", "a long password for Name"},
        {"Address", {"a.example", "b.example"}, "ada", "a long password for b.example"},
        {"Shared one", {}, "ada", "the shared password"},
        {"Shared two", {"c.example"}, "you", "the shared password"},
    };
    for (const Account& account : accounts) {
        vault->addEvent(InternetAccountCreationEvent(Access::content(*vault).nextElementID(), account.name, account.urls,
                                                     account.login, account.password, std::nullopt, std::nullopt, "0_0",
                                                     DateTime::now()));
    }
    runTask(vault->launchFullSynchro(false, false));
    // The occurrences of the passwords now held.
    vault->rebuildFullState();

    // Reset after the first upload and the rebuild, which may have rated accounts too, so the
    // figures below belong to the next upload alone.
    estimator->onInterfaceThread = false;
    estimator->ratings = 0;
    // A code gives the synchronisation something to upload without changing the accounts or how
    // often their passwords occur.
    vault->addEvent(SecureCodeCreationEvent(Access::content(*vault).nextElementID(), "Door", "1234", "0_0", std::nullopt));
    runTask(vault->launchFullSynchro(false, false));
    EXPECT_FALSE(estimator->onInterfaceThread);
    // Nine accounts less the one without a password, each rated once. A higher figure would mean
    // that the upload rates the same account again.
    EXPECT_EQ(estimator->ratings, 8);

    const VaultStats rated = vault->_stats();
    // The two accounts with the shared password are both counted, not just the second one.
    EXPECT_EQ(rated.nbAccountsWithDuplicatedPassword, 2);
    EXPECT_EQ(rated.nbAccountsWeak, 4);
    EXPECT_EQ(rated.nbCodes, 1);
    // The server must hold the figures that the vault computes itself, field by field.
    EXPECT_EQ(user(vault->description().email()).at("vaultStats"), boost::json::value(rated.toMap()));
}

TEST_F(ProVaultOrchestratorTest, SharedVaultsAreAwaitedInWindowsOfFifty)
{
    const auto vault = unlockedVault("windows");
    int started = 0;
    bool lastOfSecondFinished = false;
    bool firstOfThirdFinished = false;
    // Holds the first of the third window until the test has looked.
    SharedCompletion<> held;
    // With windows of fifty, 120 vaults fall into 0 to 49, 50 to 99 and 100 to 119. One vault in
    // the second window fails, and one in the third does not end until it is released.
    for (std::int64_t i = 0; i < 120; ++i) {
        // The counter and flags are captured by reference, so every one of these coroutines has to
        // end before the test returns. The completion is captured by copy, and the copies share
        // one state: completing the original wakes the waiting one.
        auto synchronise = [i, held, &started, &lastOfSecondFinished, &firstOfThirdFinished]() -> QCoro::Task<> {
            ++started;
            // The failure comes from the first vault of the second window, while the last of that
            // window still has 300 ms to go. The run may report it only after the whole window has
            // ended.
            if (i == 50) throw StateError("second window");
            if (i == 99) {
                co_await QCoro::sleepFor(std::chrono::milliseconds(300));
                lastOfSecondFinished = true;
            }
            if (i == 100) {
                co_await held.wait();
                firstOfThirdFinished = true;
            }
            // Reached by every vault but number 50, the slow and the held one included once they
            // go on. Lost access is not a failure of the run; it makes the run forget that vault.
            throw SharedVaultAccessRevokedException();
        };
        Access::addSharedVault(*vault, std::make_shared<ScriptedSharedVault>(1000 + i, synchronise));
    }
    auto ended = std::make_shared<std::optional<std::exception_ptr>>();
    // Every run holds the vault while it goes on.
    const long idle = vault.use_count();
    // Nothing queued: the server's list of shared vaults does not replace these.
    watch(vault->launchFullSynchro(true, false), ended);
    // All 120 are started before any window has been awaited to its end: the windows limit how
    // many are waited for together, not how many run.
    spinUntil([&] { return started == 120; });
    // Vault 99 is still asleep, so the run cannot be over although vault 50 has already thrown.
    EXPECT_FALSE(ended->has_value());
    spinUntil([&] { return ended->has_value(); });

    // These two flags mark where the run stopped: after the whole second window, and without
    // waiting for the third, whose first vault is still held.
    EXPECT_TRUE(lastOfSecondFinished);
    EXPECT_FALSE(firstOfThirdFinished);
    const auto* failure = failureAs<StateError>(**ended);
    ASSERT_NE(failure, nullptr);
    EXPECT_STREQ(failure->what(), "second window");
    // Those whose access went are forgotten; the failing one and the one still running stay.
    EXPECT_EQ(vault->sharedVaultOrchestrators().size(), 2u);
    // The one still running ends before the test does.
    held.complete();
    // The count returns to its idle value once no run holds the vault any more. Waiting for it
    // keeps the local variables alive for as long as a coroutine may still write to them.
    spinUntil([&] { return vault.use_count() == idle; });
    EXPECT_TRUE(firstOfThirdFinished);
}

TEST_F(ProVaultOrchestratorTest, AnImportIsOnlyQueuedUntilTheSynchronisationAfterIt)
{
    const auto vault = unlockedVault("import");
    // Takes an id for each element from the target and hands over both events in one call. The
    // returned number is the one that importDataFromFile gives back to its caller.
    ImportDataHelper helper = [](ImportTarget target) -> QCoro::Task<std::int64_t> {
        std::vector<TessalyEvent> events;
        events.emplace_back(FolderCreationEvent(target.nextElementID(), "Imported", "0_0"));
        events.emplace_back(SecureCodeCreationEvent(target.nextElementID(), "Door", "1234", "0_0", std::nullopt));
        target.addEvents(std::move(events));
        co_return 2;
    };
    EXPECT_EQ(runTask(vault->importDataFromFile(helper)), 2);
    EXPECT_TRUE(vault->hasUnsentEvents());
    // The queue already holds the events but the state has not been rebuilt, so the folder is not
    // shown until the synchronisation has run.
    EXPECT_TRUE(vault->unlockedState()->folders().empty());

    runTask(vault->syncAfterImport());
    EXPECT_FALSE(vault->hasUnsentEvents());
    EXPECT_EQ(vault->unlockedState()->folders().size(), 1u);
    EXPECT_EQ(vault->unlockedState()->secureCodes().size(), 1u);
}

// An import's events are queued together or not at all: memory that runs out at any block the
// import asks for of the vault (the write at rest it starts included) fails it with nothing of it
// waiting to be sent, or lets it end with all of them waiting.
TEST_F(ProVaultOrchestratorTest, AnImportThatRunsOutOfMemoryQueuesAllOrNoneOfItsEvents)
{
    constexpr int kCodes = 40;
    const auto vault = unlockedVault("import-memory");
    // A copy of the queue as it was before any import, used both to compare with after a failure
    // and to start each round from the same point.
    const UnsentEvents queued = Access::queue(*vault);
    const ImportDataHelper helper = testing::importOfCodes(kCodes);
    bool reached = true;
    // Round n refuses the nth block asked for, so every allocation gets its turn. When an import
    // ends without asking for that many, reached turns false and the loop stops; that last round
    // ran undisturbed and is checked for all forty events too.
    for (std::size_t n = 1; reached; ++n) {
        // The import runs to its end in the call: nothing in it waits.
        const std::exception_ptr failure =
            testing::runRefusingBlock(n, [&] { return vault->importDataFromFile(helper); }, reached);
        if (failure) {
            // Running out of memory must come through as what it is. Another kind of exception
            // would mean that it was hidden or that something else broke on the way.
            EXPECT_NE(failureAs<std::bad_alloc>(failure), nullptr) << "block " << n;
            EXPECT_EQ(Access::queue(*vault), queued) << "block " << n;
        } else {
            EXPECT_EQ(vault->eventQueue().size(), queued.size() + kCodes) << "block " << n;
        }
        // As it was, room included, for the next block.
        Access::queue(*vault) = UnsentEvents(queued);
    }
}

TEST_F(ProVaultOrchestratorTest, APasswordChangeOverANewerCopyReloadsAndRetries)
{
    const auto vault = unlockedVault("change");
    const std::int64_t index = vault->vaultIndex();
    const auto other = sameVaultElsewhere(*vault);
    other->addEvent(FolderCreationEvent(Access::content(*other).nextElementID(), "Theirs", "0_0"));
    // Leaves the server with a newer copy than the one this vault would send along with its new
    // password.
    runTask(other->launchFullSynchro(false, false));

    runTask(vault->updateMasterPassword("Changed horse 3!"));
    EXPECT_TRUE(vault->checkPassword("Changed horse 3!"));
    // The other side's folder is here, so the retry was made from the reloaded content and did not
    // overwrite it with the older copy.
    EXPECT_EQ(vault->content().folderList.size(), 1u);

    runTask(vault->lock(nullptr));
    // The old password is offered first and then the new one. Two checks, the second of them
    // successful, show that the old one no longer opens the vault.
    EXPECT_TRUE(unlock(index, {{kPassword, "Changed horse 3!"}}));
    ASSERT_EQ(screens.checks.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<CheckPasswordSuccess>(screens.checks[1]));
    EXPECT_EQ(vault->content().folderList.size(), 1u);
    // The word is part of the new password, so finding it in a report or a log line would mean
    // that the password had been written there.
    for (const auto& report : (*reporter)->reports) EXPECT_EQ(report.message.find("horse"), std::string::npos);
    for (const auto& line : (*reporter)->logs) EXPECT_EQ(line.find("horse"), std::string::npos);
}

TEST_F(ProVaultOrchestratorTest, AccessLevelsPasswordCountsAndHistoriesReadVaultAndSharedVaults)
{
    const auto vault = unlockedVault("levels");
    RawProVaultContent& content = Access::content(*vault);
    content.internetAccountList.push_back({.id = "12", .parentID = "0_0", .name = "Mine", .password = "same"});
    content.internetAccountList.push_back({.id = "13", .parentID = "0_0", .name = "Empty"});
    // Entries with an empty password do not count as history: "12" has two entries here and shows
    // one.
    content.passwordHistory = {{"12", "older", DateTime::now()}, {"12", "", DateTime::now()}, {"13", "x", DateTime::now()}};
    RawProSharedVaultContent shared;
    shared.internetAccountList.push_back({.id = "3", .parentID = "0_0", .name = "Theirs", .password = "same"});
    // The ids inside a shared vault are its own, so "3" is reached from outside as "sv7/3". Of
    // these three entries one is empty and one belongs to "4", which leaves "kept".
    shared.passwordHistory = {{"3", "kept", DateTime::now()}, {"3", "", DateTime::now()}, {"4", "other", DateTime::now()}};
    Access::addSharedVault(*vault, std::make_shared<FixedSharedVault>(7, AccessLevel::ReaderAccess, shared));
    vault->rebuildFullState();

    struct Case {
        std::string id;
        AccessLevel level;
    };
    // An id without a prefix belongs to the vault itself and gives owner access, "sv7/3" takes the
    // level of shared vault 7, and a shared vault that is not there gives BlindAccess.
    for (const Case& c : std::vector<Case>{{"12", AccessLevel::OwnerAccess},
                                           {"sv7/3", AccessLevel::ReaderAccess},
                                           {"sv8/3", AccessLevel::BlindAccess}}) {
        EXPECT_EQ(vault->accessLevel(c.id), c.level) << c.id;
    }
    // One account of the vault and one of the shared vault use it. The account without a password
    // does not make the empty one count as used.
    EXPECT_EQ(vault->getPasswordOccurencesCount("same"), 2);
    EXPECT_EQ(vault->getPasswordOccurencesCount(""), 0);
    EXPECT_EQ(vault->getPasswordEditionHistory("12").size(), 1u);
    ASSERT_EQ(vault->getPasswordEditionHistory("sv7/3").size(), 1u);
    EXPECT_EQ(vault->getPasswordEditionHistory("sv7/3")[0].password, "kept");

    EXPECT_TRUE(vault->checkPassword(kPassword));
    runTask(vault->lock(nullptr));
    // The right password is refused too once the vault is locked, and the counts fall to zero
    // without an error; only reading the content throws.
    EXPECT_FALSE(vault->checkPassword(kPassword));
    EXPECT_EQ(vault->getPasswordOccurencesCount("same"), 0);
    EXPECT_THROW(vault->content(), VaultLockedException);
}

TEST_F(ProVaultOrchestratorTest, LockingALockedVaultOrAnotherThanTheCurrentOne)
{
    const auto shown = unlockedVault("shown");
    const auto other = unlockedVault("other");
    setCurrentVault(shown->vaultIndex(), true);
    // The lock asks for a restart whichever vault it closes, but the current vault is cleared only
    // if it is the one being locked.
    runTask(other->lock(nullptr));
    EXPECT_EQ(restarts, 1);
    ASSERT_TRUE(currentVault().value());
    EXPECT_EQ(currentVault().value()->index, shown->vaultIndex());

    // The vault is locked already, so the second call must change nothing: the count of restarts
    // stays at one.
    runTask(other->lock(nullptr));
    EXPECT_EQ(restarts, 1);
    runTask(shown->lock(nullptr));
    EXPECT_FALSE(currentVault().value());
}

// The administrator shortens the automatic lock while the vault is open and its window hidden:
// the synchronisation that brings it publishes it to the settings and re-arms the running timer.
TEST_F(ProVaultOrchestratorTest, AnAdministratorsLockDelayHoldsFromTheSynchronisationThatBringsIt)
{
    installPreferenceHooks();
    const auto vault = unlockedVault("lockdelay");
    const std::int64_t index = vault->vaultIndex();
    // The user's own choice of 1,800 seconds, half an hour. It is longer than the limit set later,
    // so the limit has something to cut.
    runTask(LockDelayPersistor::setAutolockDelayInSeconds(index, 1800));
    setCurrentVault(index, true);
    auto timer = useAutolockWithTimer([] {});
    // Done in a destructor so that it also happens when an ASSERT leaves the test early. The
    // organisation outlives the test, and a limit left on it would shorten the delay of vaults in
    // other tests.
    struct Restore {
        bool visible = isAppVisibleNotifier().value();
        ~Restore()
        {
            organisation->control("POST", "bank", {{"id", 1}, {"maxAutolockDelay", nullptr}});
            isAppVisibleNotifier().setValue(visible);
        }
    } restore;
    // The automatic lock counts while the window is hidden, so a timer is already running when the
    // new limit arrives.
    isAppVisibleNotifier().setValue(false);
    ASSERT_EQ(vault->autolockDelayInSeconds(), 1800);

    organisation->control("POST", "bank", {{"id", 1}, {"maxAutolockDelay", 60}});
    runTask(vault->launchFullSynchro(false, false), kServerDeadline);

    // Of 1,800 and 60 seconds the smaller holds, and it has to reach the notifiers in the same
    // synchronisation, without a new unlock.
    EXPECT_EQ(autolockDelayNotifier().value(), 60);
    EXPECT_EQ(autolockMaxDelayNotifier().value(), 60);
    EXPECT_EQ(vault->autolockDelayInSeconds(), 60);
    EXPECT_TRUE(vault->hasPendingAutolockTimer());
    // Released by hand because locals are destroyed in reverse order: the visibility would
    // otherwise be restored with the timer still in place. Reports made while it is released are
    // then covered by the check below.
    timer.reset();
    EXPECT_TRUE(reportContexts().empty());
}

TEST_F(ProVaultOrchestratorTest, ADeviceWhoseBackupKeyIsNotListedRegistersOneAtTheNextUnlock)
{
    const auto vault = unlockedVault("backupkey");
    const std::int64_t index = vault->vaultIndex();
    const std::string deviceId = vault->description().deviceId();
    // Either no key is listed, or one is listed under this device's id whose private half the
    // device does not have. A backup made with that key could not be opened here, so it is as good
    // as none.
    const std::vector<DevicePasswordBackupPublicKey> cases[] = {
        {},
        {{deviceId, TessalyCryptographyV2::generateEncryptionKeyPair().publicKey}},
    };
    for (const auto& listed : cases) {
        Access::setBackupKeys(*vault, listed);
        runTask(vault->launchFullSynchro(false, false));
        runTask(vault->lock(nullptr));
        ASSERT_TRUE(unlock(index, {{kPassword}}));
        const auto stored = runTask(ProDevicePasswordBackupKeyPairPersistor::get(index));
        ASSERT_TRUE(stored);
        // Exactly one entry is expected, with the public half of the pair stored on this device:
        // the foreign key is replaced and does not stay beside the new one.
        const std::vector<DevicePasswordBackupPublicKey> expected{{deviceId, stored->publicKey}};
        EXPECT_EQ(vault->content().devicePasswordBackupPublicKeyList, expected);
        // A fresh orchestrator reads the same list, so the registration was uploaded and not just
        // noted locally.
        EXPECT_EQ(sameVaultElsewhere(*vault)->content().devicePasswordBackupPublicKeyList, expected);
    }
}

TEST_F(ProVaultOrchestratorTest, BiometryForcedOffOrNotSetUpNeverPrompts)
{
    const auto vault = unlockedVault("biometry");
    // Both values of the argument end as cancelled, which is an ordinary result and not an
    // exception, so a caller can go on to ask for the password.
    EXPECT_TRUE(std::holds_alternative<BiometryAuthCancelled>(runTask(vault->proAuthenticateWithBiometry(true))));
    EXPECT_FALSE(runTask(vault->isBiometrySetup()));
    EXPECT_TRUE(std::holds_alternative<BiometryAuthCancelled>(runTask(vault->proAuthenticateWithBiometry(false))));
    EXPECT_FALSE(runTask(vault->checkAuthorizationWithBiometry()));
}

TEST_F(ProVaultOrchestratorTest, AnUnlockGoesOnPastASharedVaultWhoseKeyDoesNotOpen)
{
    const auto vault = unlockedVault("sharedkeys");
    // The data and key are plain words that would not decrypt. That does not matter, since the
    // hook below builds the shared vaults without opening them.
    const std::int64_t kept = runTask(vault->proApi()->createProSharedVault("data", "key", "Kept")).sharedVaultId;
    const std::int64_t broken = runTask(vault->proApi()->createProSharedVault("data", "key", "Broken")).sharedVaultId;
    // The hooks are shared by the whole process. They are put back right after the call they
    // serve, before the first ASSERT that could end the test.
    const ProVaultOrchestrationHooks saved = proVaultOrchestrationHooks();
    proVaultOrchestrationHooks().createSharedVault = [broken](ProSharedVaultRemoteData remote, Base64KeyPair)
        -> QCoro::Task<std::shared_ptr<ProSharedVaultOrchestratorInterface>> {
        if (remote.id == broken) throw SharedVaultSecretKeyDecryptionError(std::to_string(remote.id));
        co_return std::make_shared<FixedSharedVault>(remote.id, remote.accessLevel, RawProSharedVaultContent());
    };
    const auto again = std::make_shared<ProVaultOrchestrator>(vault->description());
    again->proApi()->setMasterPassword(std::string(kPassword));
    runTask(again->proApi()->fullReauth());
    const std::vector<std::exception_ptr> problems = runTask(again->initVaultData(false));
    proVaultOrchestrationHooks() = saved;

    // The failure is handed back in the list of problems instead of being thrown, and it names the
    // shared vault concerned, while the other one opens as usual.
    ASSERT_EQ(problems.size(), 1u);
    const auto* problem = failureAs<SharedVaultSecretKeyDecryptionError>(problems[0]);
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->sharedVaultId(), std::to_string(broken));
    EXPECT_TRUE(again->isUnlocked());
    const auto sharedVaults = again->sharedVaultOrchestrators();
    ASSERT_EQ(sharedVaults.size(), 1u);
    EXPECT_EQ(sharedVaults[0]->id(), kept);
    EXPECT_EQ(again->accessLevel("sv" + std::to_string(kept) + "/1"), AccessLevel::OwnerAccess);
}

TEST_F(ProVaultOrchestratorTest, ADeviceRevokedWhileItsCopyIsOutdatedIsLockedAndForgotten)
{
    const auto vault = unlockedVault("revoked");
    const std::int64_t index = vault->vaultIndex();
    // The server drops the device while this orchestrator still has the vault open, so the refusal
    // is met only at the next request.
    runTask(vault->revokeDeviceAuthenticated(vault->description().deviceId()));
    // The upload is answered as outdated, which sends the vault back to the server for the newer
    // copy; it is on that way that it learns of the revocation.
    addOrganisationFault({{"action", "error"}, {"endpoint", "update-vault-data"}, {"status", 409},
                          {"body", {{"error", "outdated"}}}});
    int revokedEffects = 0;
    const ProVaultOrchestrationHooks saved = proVaultOrchestrationHooks();
    proVaultOrchestrationHooks().onProVaultRevokedUIEffect = [&revokedEffects]() -> QCoro::Task<> {
        ++revokedEffects;
        co_return;
    };
    vault->addEvent(FolderCreationEvent(Access::content(*vault).nextElementID(), "Lost", "0_0"));
    // The exception still reaches the caller after the clean-up, so the checks below look at a
    // vault that has already been closed.
    EXPECT_THROW(runTask(vault->launchFullSynchro(false, false)), ProDeviceRevokedException);
    proVaultOrchestrationHooks() = saved;

    EXPECT_EQ(revokedEffects, 1);
    EXPECT_FALSE(vault->isUnlocked());
    EXPECT_EQ(restarts, 1);
    // Nothing of the vault stays on the device: it leaves the list and its offline copy is
    // deleted, and the queued folder goes with them.
    EXPECT_FALSE(vaultListOrchestrator().proVaults().find(index));
    EXPECT_FALSE(std::filesystem::exists(offlineCacheFile(index)));
}

TEST_F(ProVaultOrchestratorTest, ASynchronisationThatMeetsARefusedDeviceClosesTheVaultAsItsUnlockWould)
{
    struct Case {
        const char* what;
        bool byAdministrator;
        bool afterASave;
    };
    // Both ways of losing the device are met both ways a synchronisation can start, since the
    // exception and what stays in the list depend on the first but the closing must not depend on
    // the second.
    const Case cases[] = {
        {"deactivated, a synchronisation", true, false},
        {"deactivated, a save", true, true},
        {"revoked, a synchronisation", false, false},
        {"revoked, a save", false, true},
    };
    const ProVaultOrchestrationHooks saved = proVaultOrchestrationHooks();
    int backToTheList = 0;
    proVaultOrchestrationHooks().onProVaultRevokedUIEffect = [&backToTheList]() -> QCoro::Task<> {
        ++backToTheList;
        co_return;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto vault = unlockedVault("refused");
        const std::int64_t index = vault->vaultIndex();
        const std::string deviceId = vault->description().deviceId();
        setCurrentVault(index, true);
        // Makes sure there is an offline copy to begin with; otherwise its absence at the end
        // would prove nothing.
        ASSERT_TRUE(std::filesystem::exists(offlineCacheFile(index)));
        if (c.byAdministrator) {
            organisation->control("POST", "revoke-device",
                                  {{"email", lowerCase(vault->description().email())}, {"deviceId", deviceId}});
        } else {
            runTask(vault->revokeDeviceAuthenticated(deviceId), kServerDeadline);
        }
        // Cleared just before the synchronisation starts, so one call each is expected whatever
        // the earlier cases counted.
        backToTheList = 0;
        restarts = 0;
        if (c.afterASave) vault->addEvent(FolderCreationEvent(Access::content(*vault).nextElementID(), "Lost", "0_0"));
        QCoro::Task<> synchro = c.afterASave ? vault->launchFullSynchroAfterChange() : vault->launchFullSynchro(false, false);
        // The attempt keeps the exception as a value, so its type can be compared below and the
        // vault looked at afterwards.
        const Attempt<> synchronised = runTask(attempt(std::move(synchro)), kServerDeadline);

        EXPECT_TRUE(c.byAdministrator ? synchronised.failureAs<RevokedByAdminException>() != nullptr
                                      : synchronised.failureAs<ProDeviceRevokedException>() != nullptr);
        EXPECT_EQ(backToTheList, 1);
        EXPECT_FALSE(vault->isUnlocked());
        EXPECT_THROW(vault->content(), VaultLockedException);
        EXPECT_FALSE(currentVault().value());
        EXPECT_FALSE(std::filesystem::exists(offlineCacheFile(index)));
        EXPECT_EQ(restarts, 1);
        // What the vault list offers then: a deactivated device's vault refuses to open, offline too;
        // a revoked device's vault is gone.
        EXPECT_EQ(vaultListOrchestrator().proVaults().find(index) != nullptr, c.byAdministrator);
        if (c.byAdministrator) {
            // Emptied so that the lists hold what this one unlock shows and nothing from the cases
            // before.
            screens = {};
            EXPECT_FALSE(unlock(index, {{kPassword}}));
            EXPECT_EQ(screens.errors,
                      std::vector<UiStoryOnSelectVaultForUnlockErrors>{UiStoryOnSelectVaultForUnlockErrors::deactivatedByAdmin});
            // The refusal comes before the password is asked for, so the user is not made to type
            // it in vain.
            EXPECT_TRUE(screens.prompts.empty());
            EXPECT_FALSE(vault->isUnlocked());
        }
    }
    proVaultOrchestrationHooks() = saved;
}

TEST_F(ProVaultOrchestratorTest, AnUnlockThatFailsOnceTheContentIsOpenLeavesTheVaultLocked)
{
    const std::int64_t index = enrolWithContent(newEmail("keyring"));
    const auto vault = realVault(index);
    const std::filesystem::path keys = stored("vault" + std::to_string(index) + ".devicePasswordBackupKeyPair.txt");
    // Kept to be written back later, which lets the same vault be unlocked once the key file can
    // be read again.
    const std::string working = readFile(keys);
    // Sealed by a keyring this session cannot open; the unlock reads it only after the content.
    writeFile(keys, "tessaly-keyring:1:" + base64Encode(Bytes(64, 7)));
    std::vector<bool> published;
    // Notes the vault's state at each notification, so that an opening that is taken back can be
    // seen and not just the state it ends in.
    const ListenerId listening = vault->addListener([&] { published.push_back(vault->isUnlocked()); });

    EXPECT_FALSE(unlock(index, {{kPassword}}));
    vault->removeListener(listening);
    ASSERT_EQ(screens.checks.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<CheckPasswordError>(screens.checks[0]));
    // Listeners saw the vault open and then locked again. The first notice shows that the failure
    // came after the content was opened; without the second, a screen would go on showing an open
    // vault.
    EXPECT_EQ(published, (std::vector<bool>{true, false}));
    EXPECT_FALSE(vault->isUnlocked());
    EXPECT_THROW(vault->content(), VaultLockedException);
    EXPECT_FALSE(currentVault().value());

    // With the file readable again the same unlock succeeds, so the failed one left nothing that
    // stands in its way.
    writeFile(keys, working);
    screens = {};
    EXPECT_TRUE(unlock(index, {{kPassword}}));
    EXPECT_TRUE(vault->isUnlocked());
}

// What a reset showed.
struct ResetScreens {
    // One word for each callback in the order they came, so a test can check the sequence as well
    // as what was called.
    std::vector<std::string> calls;
};

// The callbacks write to the given screens by reference, so these have to outlive the story. An
// empty new password stands for a user who leaves the prompt.
ResetMasterPasswordRequest resetRequest(std::int64_t index, std::optional<std::string> newPassword, ResetScreens& screens)
{
    ResetMasterPasswordRequest request;
    request.vaultIndex = index;
    request.onError = [&screens](const TessalyException* error) {
        // The pointer is null when the failure is not one of the application's own exceptions;
        // that case is noted as "error other".
        screens.calls.push_back(std::string("error ") + (error ? error->what() : "other"));
    };
    request.onSuccess = [&screens] { screens.calls.push_back("success"); };
    request.openVault = [&screens] { screens.calls.push_back("open"); };
    request.askNewPassword = [&screens, newPassword]() -> QCoro::Task<std::optional<std::string>> {
        screens.calls.push_back("ask");
        co_return newPassword;
    };
    return request;
}

// Asks the organisation to mail a reset code, whatever it answers.
void requestReset(std::int64_t index)
{
    RequestMasterPasswordResetRequest request;
    request.vaultIndex = index;
    request.onError = [](const TessalyException*) {};
    request.onMailSent = [] {};
    request.onPendingAdminCheck = [] {};
    runTask(storyRequestMasterPasswordReset(request));
}

TEST_F(ProVaultOrchestratorTest, AResetAbandonedAtThePromptLeavesTheVaultLocked)
{
    const auto vault = unlockedVault("reset");
    const std::int64_t index = vault->vaultIndex();
    const std::string email = lowerCase(vault->description().email());
    runTask(vault->lock(nullptr));

    std::vector<std::string> requested;
    RequestMasterPasswordResetRequest request;
    request.vaultIndex = index;
    request.onError = [&](const TessalyException*) { requested.push_back("error"); };
    request.onMailSent = [&] { requested.push_back("mail"); };
    request.onPendingAdminCheck = [&] { requested.push_back("admin"); };
    runTask(storyRequestMasterPasswordReset(request));
    ASSERT_EQ(requested, std::vector<std::string>{"mail"});

    ResetScreens abandoned;
    runTask(storyVerifyMasterPasswordResetCode(resetRequest(index, std::nullopt, abandoned),
                                               organisation->lastMail(email, "password_reset")));
    // Leaving the prompt is neither an error nor a success, so nothing more is called, and the
    // vault must not stay open behind a prompt that was given up.
    EXPECT_EQ(abandoned.calls, std::vector<std::string>{"ask"});
    EXPECT_FALSE(vault->isUnlocked());
    EXPECT_FALSE(currentVault().value());

    // The second attempt asks for a code of its own, and lastMail then picks up the newest one
    // sent.
    runTask(storyRequestMasterPasswordReset(request));
    ResetScreens finished;
    runTask(storyVerifyMasterPasswordResetCode(resetRequest(index, "Another horse 2!", finished),
                                               organisation->lastMail(email, "password_reset")));
    // Success is told before the vault is shown, and both come only after the prompt was answered.
    EXPECT_EQ(finished.calls, (std::vector<std::string>{"ask", "success", "open"}));
    EXPECT_TRUE(vault->isUnlocked());
    EXPECT_TRUE(vault->checkPassword("Another horse 2!"));
    ASSERT_TRUE(currentVault().value());
    EXPECT_EQ(currentVault().value()->index, index);

    // The server now knows the new password only.
    runTask(vault->lock(nullptr));
    // The old password is tried first and refused, and the new one opens the vault: two checks in
    // all.
    EXPECT_TRUE(unlock(index, {{kPassword, "Another horse 2!"}}));
    EXPECT_EQ(screens.checks.size(), 2u);
}

TEST_F(ProVaultOrchestratorTest, AResetCodeThatIsWrongReachesOnErrorAndTheVaultStaysLocked)
{
    const auto vault = unlockedVault("badcode");
    const std::int64_t index = vault->vaultIndex();
    runTask(vault->lock(nullptr));
    requestReset(index);

    ResetScreens screens;
    runTask(storyVerifyMasterPasswordResetCode(resetRequest(index, "Another horse 2!", screens), "000000"));
    // A single call and no "ask": the code is verified before a new password is asked for.
    ASSERT_EQ(screens.calls.size(), 1u);
    EXPECT_TRUE(screens.calls[0].starts_with("error ")) << screens.calls[0];
    // The error carries a message of its own, so the screen can tell the user that the code was
    // refused.
    EXPECT_NE(screens.calls[0], "error other");
    EXPECT_FALSE(vault->isUnlocked());
    EXPECT_EQ(reportContexts(), std::vector<std::string>{"_resetMasterPassword"});
}

TEST_F(ProVaultOrchestratorTest, AResetWhoseNewPasswordIsNotStoredLeavesTheVaultLockedOnTheOldOne)
{
    const auto vault = unlockedVault("resetfails");
    const std::int64_t index = vault->vaultIndex();
    const std::string email = lowerCase(vault->description().email());
    runTask(vault->lock(nullptr));
    requestReset(index);
    // The vault opens with the old password from the backup; the new one never reaches the server.
    addOrganisationFault({{"action", "error"}, {"endpoint", "update-vault-data"}, {"times", 0}});

    ResetScreens screens;
    runTask(storyVerifyMasterPasswordResetCode(resetRequest(index, "Another horse 2!", screens),
                                               organisation->lastMail(email, "password_reset")));
    clearOrganisationFaults();
    // The prompt was answered and the upload failed after it, so the error must be the last call,
    // with neither "success" nor "open" before it.
    ASSERT_EQ(screens.calls.size(), 2u);
    EXPECT_EQ(screens.calls[0], "ask");
    EXPECT_TRUE(screens.calls[1].starts_with("error ")) << screens.calls[1];
    // The vault had been opened with the old password to make the change. It has to be closed
    // again, or it would stay open under a password that the server does not know.
    EXPECT_FALSE(vault->isUnlocked());
    EXPECT_THROW(vault->content(), VaultLockedException);
    EXPECT_FALSE(currentVault().value());
    // The new password is offered first and must fail; the old one then opens the vault, because
    // it is still the one the server holds.
    EXPECT_TRUE(unlock(index, {{"Another horse 2!", kPassword}}));
    // The qualified name is needed because the local screens of the reset hide the fixture's,
    // which record the password checks.
    EXPECT_TRUE(std::holds_alternative<CheckPasswordFailed>(this->screens.checks.at(0)));
}

}  // namespace
}  // namespace testing
}  // namespace tessaly
