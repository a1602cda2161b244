// Deleting connector accounts of a personal vault, with a partner that agrees or refuses.
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/events/all_events.h"
#include "support/run_task.h"
#include "support/test_http_server.h"
#include "vaults_fixture.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A partner that deletes the accounts whose user identifier begins with "ok" and refuses the others.
ScriptedResponse partnerAnswer(const ReceivedRequest& request)
{
    // Searches the raw body, so it needs the login to be sent as `userId` with no space after the
    // colon. "ok-1" matches, "no-1" does not.
    const bool agrees = request.body.contains("\"userId\":\"ok");
    // Both answers have status 200: a refusal shows only in the body.
    return TestHttpServer::reply(200, agrees ? R"({"deletionStatus":"DONE"})" : R"({"deletionStatus":"DENIED"})",
                                 {{"Content-Type", "application/json"}});
}

// Accounts made here carry the address of `partner`, which records what it receives, so a test can
// count the deletions asked of it.
class PersoVaultConnectorDeletion : public PersoVaultTest {
protected:
    std::string partnerUrl() const { return "http://127.0.0.1:" + std::to_string(partner.port()); }

    // A connector account in a new folder "Partners"; answers the folder.
    std::string connectorInFolder(PersoVaultOrchestrator& vault, const std::string& login)
    {
        const std::string folder = runTask(vault.createFolder("Partners", "0_0"));
        runTask(vault.createConnectorAccount({}, login, "Shop", "pw", partnerUrl()));
        // The account is created at the root and moved afterwards. Its identifier is taken from
        // the last account of the state, so no other may be added in between.
        const std::string id = vault.unlockedState()->connectorAccounts().back()->id();
        runTask(vault.moveConnectorAccount(id, folder, true));
        return folder;
    }

    TestHttpServer partner{partnerAnswer};
};

// In `parentAfter`, the word "folder" means the folder made by the test, whose identifier is known
// only at run time. Other text, such as the root "0_0", is compared as written.
struct ConnectorCase {
    const char* name;
    const char* login;
    bool withRemoteDeletion;
    bool moveToRootIfNotDeleted;
    DeletionStatus status;
    // "" when the account is gone.
    const char* parentAfter;
};

class PersoVaultConnectorCases : public PersoVaultConnectorDeletion,
                                 public ::testing::WithParamInterface<ConnectorCase> {};

TEST_P(PersoVaultConnectorCases, OnlyAnAccountThePartnerDeletedOrNotAskedAboutLeavesTheVault)
{
    const ConnectorCase& c = GetParam();
    const auto vault = createVault(0, "Personal");
    const std::string folder = connectorInFolder(*vault, c.login);
    const auto account = vault->unlockedState()->connectorAccounts()[0];
    EXPECT_EQ(account->parentID(), folder);
    EXPECT_EQ(account->note(), std::nullopt);

    const DeletionStatus status =
        runTask(vault->deleteConnectorAccount(account, c.moveToRootIfNotDeleted, true, c.withRemoteDeletion));

    EXPECT_EQ(status, c.status);
    // A deletion that is local only must send the partner nothing, and a remote one asks it once.
    EXPECT_EQ(partner.requests().size(), c.withRemoteDeletion ? 1u : 0u);
    const auto& accounts = vault->unlockedState()->connectorAccounts();
    if (std::string(c.parentAfter).empty()) {
        EXPECT_THAT(accounts, IsEmpty());
    } else {
        ASSERT_EQ(accounts.size(), 1u);
        EXPECT_EQ(accounts[0]->parentID(), c.parentAfter == std::string("folder") ? folder : c.parentAfter);
    }
    EXPECT_THAT(contentOf(*vault)->eventQueue, IsEmpty());
}

// LocalOnly uses a login the partner would refuse: the account still goes, because nobody asks,
// and the status is `canceled`. The two refused rows differ only in `moveToRootIfNotDeleted`,
// which decides between the folder and the root.
INSTANTIATE_TEST_SUITE_P(
    Cases, PersoVaultConnectorCases,
    ::testing::Values(ConnectorCase{"LocalOnly", "no-1", false, true, DeletionStatus::canceled, ""},
                      ConnectorCase{"PartnerDeleted", "ok-1", true, true, DeletionStatus::done, ""},
                      ConnectorCase{"PartnerRefusedStays", "no-1", true, false, DeletionStatus::denied, "folder"},
                      ConnectorCase{"PartnerRefusedGoesToRoot", "no-1", true, true, DeletionStatus::denied, "0_0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PersoVaultConnectorDeletion, AFolderDeletionKeepsARefusedConnectorAccountAtTheRoot)
{
    const auto vault = createVault(0, "Personal");
    const std::string folder = connectorInFolder(*vault, "no-1");
    runTask(vault->createSecureCode("1234", "Door", std::nullopt, folder));

    // The partner refuses "no-1", so the account cannot go with its folder. It has to be moved
    // out, or it would be left with a parent that is in the trash.
    runTask(vault->deleteFolder(folder, true, true, true));

    const auto state = vault->unlockedState();
    ASSERT_EQ(state->connectorAccounts().size(), 1u);
    EXPECT_EQ(state->connectorAccounts()[0]->parentID(), "0_0");
    ASSERT_EQ(state->trashedFolders().size(), 1u);
    ASSERT_EQ(state->trashedSecureCodes().size(), 1u);
    // The folder and the code inside it carry one common date, the mark of a single deletion.
    EXPECT_EQ(state->trashedFolders()[0].deletedAt, state->trashedSecureCodes()[0].deletedAt);
    EXPECT_THAT(contentOf(*vault)->eventQueue, IsEmpty());
}

}  // namespace
}  // namespace tessaly::testing
