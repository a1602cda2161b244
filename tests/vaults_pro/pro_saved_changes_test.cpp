// What becomes of a professional vault's changes that have not reached the organisation server:
// saved while the server is out of reach, left queued when the app ends without a
// synchronisation, and lost to a revocation.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/events/all_events.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/pro/raw_pro_vault_offline_cache_content.h"
#include "platform/async/attempt.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/files/tessaly_files.h"
#include "platform/settings/simple_storage.h"
#include "pro_access_fixture.h"
#include "pro_vault_test_access.h"
#include "state/text/lower_case.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/run_task.h"
#include "vaults/pro/pro_device_stories.h"
#include "vaults/pro/pro_vault_offline_cache.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/pro/unsent_events.h"

namespace tessaly::testing {
namespace {

using Access = ProVaultOrchestratorTestAccess;

template <class Element>
std::size_t countNamed(const std::vector<Element>& elements, const std::string& name)
{
    return static_cast<std::size_t>(
        std::count_if(elements.begin(), elements.end(), [&name](const Element& e) { return e.name == name; }));
}

// The saves of the forms, each of one element of the vault's own.
QCoro::Task<> saveAccount(std::shared_ptr<ProVaultOrchestrator> vault)
{
    std::vector<std::string> urls{"https://saved.example"};
    co_await vault->createInternetAccount("ada", "Saved account", std::nullopt, "0_0", "pw-1", std::nullopt,
                                          std::move(urls), true);
}
QCoro::Task<> saveCode(std::shared_ptr<ProVaultOrchestrator> vault)
{
    co_await vault->createSecureCode("1234", "Saved code", std::nullopt, "0_0");
}
QCoro::Task<> saveFolder(std::shared_ptr<ProVaultOrchestrator> vault)
{
    co_await vault->createFolder("Saved folder", "0_0");
}
QCoro::Task<> saveCard(std::shared_ptr<ProVaultOrchestrator> vault)
{
    co_await vault->createCreditCard("4111 1111 1111 1111", "Saved card", std::nullopt, DateTime::local(2030, 5), "Ada",
                                     "75001");
}

// Each text the offline copy of a vault is replaced with while it lives, in order: what a new
// start finds when the app ends right after that write.
class CopyWrites {
public:
    explicit CopyWrites(std::filesystem::path copy)
    {
        TessalyFiles::setBeforeRenameHookForTesting([this, copy](const std::filesystem::path& file) {
            if (file != copy) return;
            std::string text = readFile(file.string() + ".tmp");
            const std::lock_guard lock(m_mutex);
            m_texts.push_back(std::move(text));
        });
    }
    ~CopyWrites() { TessalyFiles::setBeforeRenameHookForTesting({}); }
    CopyWrites(const CopyWrites&) = delete;
    CopyWrites& operator=(const CopyWrites&) = delete;

    std::vector<std::string> texts() const
    {
        const std::lock_guard lock(m_mutex);
        return m_texts;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

class ProSavedChanges : public ProAccessTest {
protected:
    void SetUp() override
    {
        ProAccessTest::SetUp();
        vaultAppHooks().restartApp = []() -> QCoro::Task<bool> { co_return true; };
    }
    void TearDown() override
    {
        personal->control("DELETE", "faults");
        allowOffline(true);
        ProAccessTest::TearDown();
    }

    void allowOffline(bool allowed) const
    {
        organisation->control("POST", "bank", {{"id", 1}, {"allowedOffline", allowed}});
    }
    // The organisation server drops every request; with `productServerToo`, the product's server
    // as well (it answers whether the organisation moved).
    void takeServersDown(bool productServerToo) const
    {
        addOrganisationFault({{"action", "drop"}, {"times", 0}});
        if (productServerToo) personal->control("POST", "faults", {{"action", "drop"}, {"times", 0}});
    }
    void bringServersBack() const
    {
        clearOrganisationFaults();
        personal->control("DELETE", "faults");
    }

    RawProVaultContent onServer(const ProVaultOrchestrator& vault, const std::string& password = kPassword) const
    {
        return contentOnServer(vault.description(), password);
    }

    // Whether the offline copy on disk holds unsent events, read as a new start would.
    bool offlineCopyHoldsEvents(std::int64_t index) const
    {
        std::ifstream file(offlineCacheFile(index));
        if (!file) return false;
        std::stringstream text;
        text << file.rdbuf();
        try {
            return RawProVaultOfflineCacheContent::fromJsonString(text.str()).encryptedUnsentEvents.has_value();
        } catch (const std::exception&) {
            return false;  // read while it is replaced
        }
    }

    // How many unsent events the offline copy holds, opened with the password.
    std::size_t unsentEventsAtRest(std::int64_t index) const
    {
        const auto copy = runTask(ProVaultOfflineCache::readOfflineCache(index), kServerDeadline);
        if (!copy || !copy->encryptedUnsentEvents) return 0;
        QCoro::Task<DecryptionResult> opening =
            TessalyCryptographyV2::decryptWithPassword(*copy->encryptedUnsentEvents, std::string(kPassword));
        const DecryptionResult opened = runTask(std::move(opening), kServerDeadline);
        return UnsentEvents::fromJson(opened.value.value()).size();
    }

    // Queues the creation of a folder of that name, as a form's save does before it synchronises.
    static void queueFolder(ProVaultOrchestrator& vault, const std::string& name)
    {
        vault.addEvent(FolderCreationEvent(Access::content(vault).nextElementID(), name, "0_0"));
    }

    // A synchronisation with "Sent folder" queued, during which "Queued folder" is queued while the
    // server holds the `nth` request to `endpoint`; the copy's writes are watched from then on.
    std::vector<std::string> queueWhileTheServerHolds(ProVaultOrchestrator& vault, const std::string& endpoint,
                                                      int nth = 1)
    {
        addOrganisationFault({{"action", "delay"}, {"endpoint", endpoint}, {"ms", 2000}, {"nth", nth}});
        queueFolder(vault, "Sent folder");
        QCoro::Task<> synchro = vault.launchFullSynchro(false, false);
        spinUntil([&] { return organisationFaultMatches() >= nth; }, kServerDeadline);
        const CopyWrites writes(offlineCacheFile(vault.vaultIndex()));
        queueFolder(vault, "Queued folder");
        runTask(std::move(synchro), kServerDeadline);
        runTask(vault.unsentEventsWritten(), kServerDeadline);
        clearOrganisationFaults();
        return writes.texts();
    }

    // The app ends right after each of `writes` in turn and starts again without the server: the
    // folders are there; back online, each reaches the server once.
    void expectEachWriteKeeps(std::int64_t index, const std::vector<std::string>& writes,
                              const std::vector<std::string>& folders, const std::string& password = kPassword)
    {
        ASSERT_FALSE(writes.empty());
        for (std::size_t i = 0; i < writes.size(); ++i) {
            SCOPED_TRACE("ended after write " + std::to_string(i + 1) + " of " + std::to_string(writes.size()));
            writeFile(offlineCacheFile(index), writes[i]);
            takeServersDown(false);
            const auto restarted = startAgain(index, password);
            for (const std::string& folder : folders) {
                EXPECT_EQ(countNamed(restarted->content().folderList, folder), 1u) << folder << " is there";
            }
            bringServersBack();
            runTask(restarted->launchFullSynchro(false, false), kServerDeadline);
            runTask(restarted->unsentEventsWritten(), kServerDeadline);
            const RawProVaultContent server = onServer(*restarted, password);
            for (const std::string& folder : folders) {
                EXPECT_EQ(countNamed(server.folderList, folder), 1u) << folder << " reached the server once";
            }
        }
    }
};

TEST_F(ProSavedChanges, ASaveWhileTheServerIsOutOfReachIsKeptAndReachesTheServerOnceItIsBack)
{
    struct Operation {
        const char* name;
        QCoro::Task<> (*save)(std::shared_ptr<ProVaultOrchestrator>);
        std::function<std::size_t(const RawProVaultContent&)> saved;
    };
    const Operation operations[] = {
        {"account", saveAccount,
         [](const RawProVaultContent& content) { return countNamed(content.internetAccountList, "Saved account"); }},
        {"code", saveCode,
         [](const RawProVaultContent& content) { return countNamed(content.secureCodeList, "Saved code"); }},
        {"folder", saveFolder,
         [](const RawProVaultContent& content) { return countNamed(content.folderList, "Saved folder"); }},
        {"card", saveCard,
         [](const RawProVaultContent& content) {
             return static_cast<std::size_t>(
                 std::count_if(content.creditCardList.begin(), content.creditCardList.end(),
                               [](const CreditCardDTO& card) { return card.cardTitle == "Saved card"; }));
         }},
    };
    for (const bool productServerToo : {false, true}) {
        for (const Operation& operation : operations) {
            SCOPED_TRACE(std::string(operation.name) + (productServerToo ? ", product server down too" : ""));
            const auto vault = realVault(enrolUnlocked(newEmail(operation.name)));
            takeServersDown(productServerToo);

            EXPECT_NO_THROW(runTask(operation.save(vault), kServerDeadline));
            EXPECT_EQ(operation.saved(vault->content()), 1u) << "shown as saved";
            EXPECT_TRUE(offlineCopyHoldsEvents(vault->vaultIndex())) << "kept on this device";

            bringServersBack();
            // As when the connection comes back.
            runTask(vault->launchFullSynchro(true, false), kServerDeadline);
            EXPECT_FALSE(vault->hasUnsentEvents());
            EXPECT_EQ(operation.saved(onServer(*vault)), 1u);
            runTask(vault->launchFullSynchro(false, false), kServerDeadline);
            EXPECT_EQ(operation.saved(onServer(*vault)), 1u) << "sent once";
            EXPECT_FALSE(offlineCopyHoldsEvents(vault->vaultIndex()));
        }
    }
}

TEST_F(ProSavedChanges, WithoutAnOfflineCopyASaveTheServerDidNotGetStillFails)
{
    allowOffline(false);
    const auto vault = realVault(enrolUnlocked(newEmail("no-copy")));
    // The vault learns the organisation's rule with its next exchange.
    runTask(vault->launchFullSynchro(false, false), kServerDeadline);
    ASSERT_FALSE(vault->allowedOffline());
    takeServersDown(false);

    EXPECT_ANY_THROW(runTask(vault->createSecureCode("1234", "Unkept code", std::nullopt, "0_0"), kServerDeadline));
    EXPECT_TRUE(vault->hasUnsentEvents());
    EXPECT_FALSE(std::filesystem::exists(offlineCacheFile(vault->vaultIndex())));
}

TEST_F(ProSavedChanges, AQueuedChangeIsKeptBeforeAnySynchronisationAndReachesTheServerOnceAfterARestart)
{
    struct Case {
        const char* name;
        // The server is out of reach when the app starts again: the vault opens from its copy.
        bool startsOffline;
        // The app ended after an upload the server stored but whose reply was lost.
        bool uploadedBeforeTheEnd;
    };
    for (const Case c : {Case{"online start", false, false}, Case{"offline start", true, false},
                         Case{"upload stored, reply lost", false, true}}) {
        SCOPED_TRACE(c.name);
        const auto vault = realVault(enrolUnlocked(newEmail("restart")));
        const std::int64_t index = vault->vaultIndex();
        runTask(vault->createInternetAccount("ada", "Wiki", std::nullopt, "0_0", "pw-1", std::nullopt, {}, true),
                kServerDeadline);
        const std::string wiki = vault->content().internetAccountList.front().id;

        // Only queued: the story synchronises later, and the app ends first.
        vault->editInternetAccountName(wiki, "Team wiki");
        vault->addEvent(FolderCreationEvent(Access::content(*vault).nextElementID(), "Queued folder", "0_0"));
        // Written by themselves, without a synchronisation or a lock.
        spinUntil([&] { return offlineCopyHoldsEvents(index); }, kServerDeadline);
        EXPECT_EQ(unsentEventsAtRest(index), 2u);
        if (c.uploadedBeforeTheEnd) {
            addOrganisationFault({{"action", "drop"}, {"endpoint", "update-vault-data"}, {"phase", "after"}});
            runTask(attempt(vault->launchFullSynchro(false, false)), kServerDeadline);
            ASSERT_TRUE(vault->hasUnsentEvents()) << "the reply never came";
        }

        if (c.startsOffline) takeServersDown(false);
        const auto restarted = startAgain(index);
        EXPECT_EQ(countNamed(restarted->content().folderList, "Queued folder"), 1u) << "the change is there";
        EXPECT_EQ(countNamed(restarted->content().internetAccountList, "Team wiki"), 1u);

        bringServersBack();
        runTask(restarted->launchFullSynchro(false, false), kServerDeadline);
        const RawProVaultContent server = onServer(*restarted);
        EXPECT_EQ(countNamed(server.folderList, "Queued folder"), 1u);
        EXPECT_EQ(countNamed(server.internetAccountList, "Team wiki"), 1u);
        EXPECT_EQ(server.internetAccountList.size(), 1u);
        EXPECT_FALSE(restarted->hasUnsentEvents());
        EXPECT_FALSE(offlineCopyHoldsEvents(index));
    }
}

// The app ends right after any write of the offline copy: a new start without the server finds
// every change made so far, and each reaches the server once.
TEST_F(ProSavedChanges, TheAppEndingRightAfterAWriteOfTheCopyAtAnOnlineUnlockLosesNoChange)
{
    const auto vault = realVault(enrolUnlocked(newEmail("unlock-write")));
    const std::int64_t index = vault->vaultIndex();
    queueFolder(*vault, "Left folder");
    spinUntil([&] { return offlineCopyHoldsEvents(index); }, kServerDeadline);
    std::vector<std::string> writes;
    {
        const CopyWrites watched(offlineCacheFile(index));
        const auto restarted = startAgain(index);
        runTask(restarted->unsentEventsWritten(), kServerDeadline);
        writes = watched.texts();
    }
    expectEachWriteKeeps(index, writes, {"Left folder"});
}

// The changes at rest follow the new password in the same write as the vault.
TEST_F(ProSavedChanges, TheAppEndingRightAfterAWriteOfTheCopyAtAPasswordChangeLosesNoChange)
{
    const std::string newPassword = "Changed horse 3!";
    const auto vault = realVault(enrolUnlocked(newEmail("password-write")));
    const std::int64_t index = vault->vaultIndex();
    queueFolder(*vault, "Left folder");
    spinUntil([&] { return offlineCopyHoldsEvents(index); }, kServerDeadline);
    std::vector<std::string> writes;
    {
        const CopyWrites watched(offlineCacheFile(index));
        runTask(vault->updateMasterPassword(newPassword), kServerDeadline);
        runTask(vault->unsentEventsWritten(), kServerDeadline);
        writes = watched.texts();
    }
    expectEachWriteKeeps(index, writes, {"Left folder"}, newPassword);
}

TEST_F(ProSavedChanges, TheAppEndingRightAfterAWriteOfTheCopyDuringAnUploadLosesNoChange)
{
    const auto vault = realVault(enrolUnlocked(newEmail("upload-write")));
    const std::vector<std::string> writes = queueWhileTheServerHolds(*vault, "update-vault-data");
    expectEachWriteKeeps(vault->vaultIndex(), writes, {"Sent folder", "Queued folder"});
}

TEST_F(ProSavedChanges, TheAppEndingRightAfterAWriteOfTheCopyDuringTheRefreshAfterAnUploadLosesNoChange)
{
    const auto vault = realVault(enrolUnlocked(newEmail("refresh-write")));
    const std::vector<std::string> writes = queueWhileTheServerHolds(*vault, "get-vault-data");
    expectEachWriteKeeps(vault->vaultIndex(), writes, {"Sent folder", "Queued folder"});
}

TEST_F(ProSavedChanges, TheAppEndingRightAfterAWriteOfTheCopyDuringAnUploadOverANewerCopyLosesNoChange)
{
    const std::string email = newEmail("merge-write");
    const auto vault = realVault(enrolUnlocked(email));
    const std::int64_t other = enrolAnotherDevice(email);
    ASSERT_TRUE(unlock(other, {{kPassword}}));
    runTask(realVault(other)->createFolder("Their folder", "0_0"), kServerDeadline);
    // The first upload is refused as outdated; the second goes over the newer copy.
    const std::vector<std::string> writes = queueWhileTheServerHolds(*vault, "update-vault-data", 2);
    expectEachWriteKeeps(vault->vaultIndex(), writes, {"Sent folder", "Queued folder"});
}

// The copy is then written from what was uploaded.
TEST_F(ProSavedChanges, TheAppEndingRightAfterAWriteOfTheCopyAfterAnUploadWhoseRefreshFailedLosesNoChange)
{
    const auto vault = realVault(enrolUnlocked(newEmail("failed-refresh-write")));
    addOrganisationFault({{"action", "error"}, {"endpoint", "get-vault-data"}});
    const std::vector<std::string> writes = queueWhileTheServerHolds(*vault, "update-vault-data");
    expectEachWriteKeeps(vault->vaultIndex(), writes, {"Sent folder", "Queued folder"});
}

// An import queues its rows and synchronises at once: the queue is at rest before the upload
// starts, not written beside it (two whole encrypted copies of the vault's changes held at once).
TEST_F(ProSavedChanges, QueuedChangesAreAtRestBeforeTheUploadThatFollowsThemStarts)
{
    const auto vault = realVault(enrolUnlocked(newEmail("queued-then-synced")));
    const std::int64_t index = vault->vaultIndex();
    const auto uploadStarted = [&] { return Access::content(*vault).lastReadJson.contains("lastUploadedEvents"); };
    ASSERT_FALSE(uploadStarted());
    for (int i = 0; i < 20; ++i) {
        vault->addEvent(FolderCreationEvent(Access::content(*vault).nextElementID(), "Imported", "0_0"));
    }
    // In the same turn of the event loop, as the import's synchronisation follows it.
    QCoro::Task<> synchro = vault->launchFullSynchro(false, false);
    bool atRestWhenUploaded = false;
    spinUntil(
        [&] {
            if (!uploadStarted()) return false;
            atRestWhenUploaded = offlineCopyHoldsEvents(index);
            return true;
        },
        kServerDeadline);
    EXPECT_TRUE(atRestWhenUploaded);
    runTask(std::move(synchro), kServerDeadline);
    EXPECT_EQ(countNamed(onServer(*vault).folderList, "Imported"), 20u);
    EXPECT_FALSE(vault->hasUnsentEvents());
    EXPECT_FALSE(offlineCopyHoldsEvents(index));
}

TEST_F(ProSavedChanges, ARevocationFoundWhileChangesWaitSaysHowManyWillNeverBeSent)
{
    for (const int waiting : {0, 2}) {
        SCOPED_TRACE(waiting);
        const auto vault = realVault(enrolUnlocked(newEmail("revoked")));
        for (int i = 0; i < waiting; ++i) {
            vault->addEvent(FolderCreationEvent(Access::content(*vault).nextElementID(), "Waiting", "0_0"));
        }
        // As from the device list of any device of the user.
        runTask(vault->revokeDeviceAuthenticated(vault->description().deviceId()), kServerDeadline);

        const Attempt<> synchronised = runTask(attempt(vault->launchFullSynchro(false, false)), kServerDeadline);
        const auto* revoked = synchronised.failureAs<ProDeviceRevokedException>();
        ASSERT_NE(revoked, nullptr);
        EXPECT_EQ(revoked->unsentChanges(), static_cast<std::size_t>(waiting));
        // The text logs and reports read stays the class name.
        EXPECT_STREQ(revoked->what(), "ProDeviceRevokedException");
    }
}

// An administrator deactivates the device while changes saved out of the server's reach wait: the
// synchronisation that finds out says how many will never be sent and of which elements, once:
// itself when the app goes on, else the next start.
TEST_F(ProSavedChanges, ADeactivationFoundWhileChangesWaitSaysOnceHowManyWillNeverBeSentAndOfWhat)
{
    struct Case {
        const char* name;
        bool appStartsAgain;
    };
    for (const Case& c : {Case{"the app goes on", false}, Case{"the app starts again", true}}) {
        SCOPED_TRACE(c.name);
        vaultAppHooks().restartApp = [startsAgain = c.appStartsAgain]() -> QCoro::Task<bool> { co_return startsAgain; };
        const auto vault = realVault(enrolUnlocked(newEmail("deactivated")));
        const std::int64_t index = vault->vaultIndex();
        takeServersDown(false);
        for (const auto save : {saveAccount, saveCard, saveFolder}) runTask(save(vault), kServerDeadline);
        ASSERT_EQ(unsentEventsAtRest(index), 3u);
        bringServersBack();
        organisation->control("POST", "revoke-device",
                              {{"email", lowerCase(vault->description().email())}, {"deviceId", vault->description().deviceId()}});

        const Attempt<> synchronised = runTask(attempt(vault->launchFullSynchro(false, false)), kServerDeadline);
        const auto* deactivated = synchronised.failureAs<RevokedByAdminException>();
        ASSERT_NE(deactivated, nullptr);
        EXPECT_STREQ(deactivated->what(), "RevokedByAdminException");
        EXPECT_FALSE(std::filesystem::exists(offlineCacheFile(index)));
        // What each start of the app tells, as it reads the settings from the disk.
        const auto toldAtStart = [] {
            SimpleStorage::resetForTesting();
            std::vector<std::pair<std::size_t, std::vector<std::string>>> told;
            runTask(storyTellChangesLostAtDeactivation(
                        [&told](ProVaultPublicDescription, RevokedByAdminException lost) -> QCoro::Task<> {
                            told.emplace_back(lost.unsentChanges(), lost.changedElements());
                            co_return;
                        }),
                    kServerDeadline);
            return told;
        };
        const std::pair<std::size_t, std::vector<std::string>> lost{3, {"Saved account", "Saved card", "Saved folder"}};
        if (c.appStartsAgain) {
            EXPECT_EQ(deactivated->unsentChanges(), 0u) << "told by the next start";
            EXPECT_EQ(toldAtStart(), (std::vector{lost}));
        } else {
            EXPECT_EQ(std::pair(deactivated->unsentChanges(), deactivated->changedElements()), lost);
        }
        EXPECT_TRUE(toldAtStart().empty()) << "told once";
    }
}

}  // namespace
}  // namespace tessaly::testing
