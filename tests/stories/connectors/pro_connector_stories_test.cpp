// The connector stories on a professional vault of the local organisation server: created,
// edited and found there as in a personal vault.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/uri.h"
#include "core/uri_component.h"
#include "partner_site.h"
#include "state/credentials/element_lists.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "stories/connectors/connector_stories.h"
#include "support/connector_stories_callbacks.h"
#include "support/run_task.h"
#include "tests/vaults_pro/pro_access_fixture.h"
#include "vaults/pro/pro_vault_orchestrator.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;

// The stories take no vault argument: they act on the current vault, which SetUp chooses, and
// leave their outcomes in `calls`. A test must therefore read `calls` as the whole history of its
// steps so far, since nothing here empties it.
class ProConnectorStories : public ProAccessTest {
protected:
    void SetUp() override
    {
        ProAccessTest::SetUp();
        // The running test's name goes into the address, so the tests of this suite do not enrol
        // under one and the same user.
        index = enrolUnlocked(newEmail(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        vault = realVault(index);
        // Must come before the first story, because the stories look the current vault up when
        // they run.
        setCurrentVault(index, true);
        // The partner's answers are set before any test body, since creating an account already
        // talks to it. The userId "u-pro" comes back as the stored account's login, and the
        // sign-in link names the account by it.
        partner.answer("create-account", 200, R"({"userId":"u-pro"})");
        partner.answer("connect", 200, R"({"connectionToken":"t","redirectionUri":"https://partner.example/in"})");
        partner.answer("button-config", 200, R"({"fields":[],"generalConfigVersion":"1"})");
    }
    void TearDown() override
    {
        // The callbacks are static and capture this fixture, so they are dropped before it goes,
        // or a later test could call into a destroyed object.
        forgetConnectorStoriesCallbacks();
        ProAccessTest::TearDown();
    }

    // Reads the unlocked state anew at each call, so a test sees what the latest story left and
    // not an older snapshot.
    std::vector<std::shared_ptr<const ConnectorAccountState>> stored() const
    {
        return vault->unlockedState()->connectorAccounts();
    }
    // The partner's account "Shop", its outcome in `calls`.
    void createShop()
    {
        runTask(ConnectorStories::onCreateConnectorAccount({.title = "Shop",
                                                            .buttonId = "b1",
                                                            .values = {"ann@mail.example"},
                                                            .fields = {{RequestableField::email, "mail", true}},
                                                            .onError = [this] { calls.push_back("error"); },
                                                            .onSuccess = [this] { calls.push_back("created"); },
                                                            .partnerUrl = partner.url()}));
    }
    // The first account's note edited, its outcome in `calls`.
    void editNote(const std::string& note)
    {
        // Needs an account already created, as the first one is read without a check. Title and
        // address repeat what createShop gave, so the note is the one difference, and each of the
        // four possible endings leaves its own word in `calls`.
        runTask(ConnectorStories::onEditConnectorAccount(
            {.emailFields = {SharedFieldStructure::fromMap(stored()[0]->accountData()[0])},
             .newTitle = "Shop",
             .newNote = note,
             .newAddresses = {"ann@mail.example"},
             .account = stored()[0],
             .onError = [this] { calls.push_back("error"); },
             .onNoChange = [this] { calls.push_back("no change"); },
             .onSuccess = [this] { calls.push_back("saved"); },
             .onPartnerError = [this](const TessalyException&) { calls.push_back("partner error"); }}));
    }

    std::int64_t index = 0;
    std::shared_ptr<ProVaultOrchestrator> vault;
    Partner partner;
    BrowserCatcher browser;
    std::vector<std::string> calls;
};

TEST_F(ProConnectorStories, AnAccountCreatedEditedAndSignedInFromALinkInAProfessionalVault)
{
    createShop();
    ASSERT_THAT(calls, ElementsAre("created"));
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0]->login(), "u-pro");
    EXPECT_TRUE(vault->eventQueue().empty()) << "synchronised with the organisation server";

    editNote("Pro note");
    EXPECT_THAT(calls, ElementsAre("created", "saved"));
    EXPECT_EQ(stored()[0]->note(), "Pro note");
    EXPECT_TRUE(vault->eventQueue().empty());

    // The link names no vault, so the story asks for one through this hook. The lambda is a
    // coroutine that reads `this` from its closure, which the static hook keeps alive until
    // TearDown.
    ConnectorStories::onRequestChooseVault = [this]() -> QCoro::Task<std::pair<std::optional<std::int64_t>, bool>> {
        co_return std::pair<std::optional<std::int64_t>, bool>{index, true};
    };
    // The partner's address is encoded because it is itself a URL, set inside another one's query:
    // its own delimiters must not be read as the link's.
    runTask(ConnectorStories::handleConnectorLink(
        *Uri::parse("tessaly://protocol?url=" + encodeUriComponent(partner.url()) + "&buttonId=b1&userId=u-pro")));
    EXPECT_EQ(partner.body("connect").at("buttonId"), "b1");
    // Counted over the whole test, creation included, since the list is not emptied in between.
    EXPECT_EQ(browser.opened.size(), 2u);
    EXPECT_THAT(reportContexts(), ::testing::IsEmpty());
}

TEST_F(ProConnectorStories, AnEditKeptInTheOfflineCopyWhileTheServerIsDownIsSavedAndReachesTheServerOnce)
{
    // Set on the server before the account is created; the later check of allowedOffline makes
    // sure that the vault has learned of it before the connection is cut.
    organisation->control("POST", "bank", {{"id", 1}, {"allowedOffline", true}});
    createShop();
    ASSERT_THAT(calls, ElementsAre("created"));
    ASSERT_TRUE(vault->allowedOffline());
    // With `times` at 0 the fault has no end of its own: requests are dropped until
    // clearOrganisationFaults.
    addOrganisationFault({{"action", "drop"}, {"times", 0}});

    editNote("Kept note");
    EXPECT_THAT(calls, ElementsAre("created", "saved"));
    EXPECT_EQ(stored()[0]->note(), "Kept note");

    clearOrganisationFaults();
    // As when the connection comes back, then once more.
    runTask(vault->launchFullSynchro(true, false), kServerDeadline);
    // The second run finds nothing left to send if the first took the edit off the queue.
    runTask(vault->launchFullSynchro(false, false), kServerDeadline);
    EXPECT_FALSE(vault->hasUnsentEvents());
    // Read from the server itself, so the check does not rest on the local copy, which held the
    // note even while the server was down.
    const RawProVaultContent server = contentOnServer(vault->description());
    ASSERT_EQ(server.connectorAccountList.size(), 1u);
    EXPECT_EQ(server.connectorAccountList.front().note, "Kept note");
}

}  // namespace
}  // namespace tessaly::testing
