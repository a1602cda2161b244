/*
 * Runs the story behind an otpauth link from the vault choice to the stored key, with the screens
 * replaced by callbacks that answer from fixture fields and append a line to `asked`. A test adds
 * accounts, opens a link and compares `asked` as a whole, which checks both which screens appeared
 * and in what order. The callbacks outlive a single test, so SetUp installs them and TearDown
 * clears them. The effects are read back from the vault, the server log, the loading and
 * synchronisation indicators and the error reports.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/views/internet_account_state.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/credentials/search_state.h"
#include "stories/totp/totp_link_story.h"
#include "support/run_task.h"
#include "tests/stories/current_vault_fixture.h"

namespace tessaly {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::runTask;

// A link on the personal vault of the local server; the screens answer from the test's fields
// and record what they were asked.
class TotpLinkStoryTest : public testing::CurrentPersoVaultTest {
protected:
    void SetUp() override
    {
        CurrentPersoVaultTest::SetUp();
        // Bound by reference: the assignments below must land in the story's own object, and a
        // copy would leave the story without screens.
        TotpLinkCallbacks& callbacks = TotpLinkStory::callbacks();
        // A coroutine lambda reaches its captures through the closure object, so the closure has
        // to outlive the running call. These closures live in the callbacks until those are
        // cleared.
        callbacks.requestChooseVault = [this]() -> QCoro::Task<ChosenVault> {
            asked.push_back("choose vault");
            co_return chosen;
        };
        callbacks.requestConfirmationToEditAccount = [this](std::string name, std::string login) -> QCoro::Task<bool> {
            asked.push_back("edit " + name + " (" + login + ")?");
            co_return editOne;
        };
        callbacks.requestConfirmationToCreateAccount = [this]() -> QCoro::Task<bool> {
            asked.push_back("create?");
            co_return true;
        };
        callbacks.onStartInternetAccountCreation = [this](TotpInitialData data) {
            asked.push_back("creation screen");
            started = std::move(data);
        };
        callbacks.onRequestConfirmationToEditAnExistingAccount = [this](std::string list) -> QCoro::Task<bool> {
            asked.push_back("edit one of:\n" + list);
            co_return true;
        };
        callbacks.onRequestToPickAnAccount =
            [this](std::vector<std::shared_ptr<const InternetAccountState>> matches)
            -> QCoro::Task<std::optional<std::string>> {
            asked.push_back("pick among " + std::to_string(matches.size()));
            // Answers with the last match, so a story that just took the first one would put the
            // key on the wrong account. The list must not be empty.
            co_return matches.back()->id();
        };
        callbacks.onAccountEdited = [this](std::string name) {
            asked.push_back("edited " + name);
            // Only once the key reached the server.
            sentWhenEdited = sentSince(before);
        };
        callbacks.onAccountUpdateError = [this] { asked.push_back("update error"); };
        chosen = {.index = 0, .isPro = false};
    }

    void TearDown() override
    {
        // The callbacks capture `this`, and the fixture is destroyed after the test; left in place
        // they would point to a dead object.
        TotpLinkStory::callbacks() = {};
        CurrentPersoVaultTest::TearDown();
    }

    std::string addAccount(const std::string& name, const std::string& login, std::vector<std::string> urls = {})
    {
        // The vault takes the login before the name, the reverse of this helper. Both are strings,
        // so a swap would still compile.
        runTask(vault->createInternetAccount(login, name, std::nullopt, "0_0", "pw", std::nullopt, std::move(urls),
                                             true));
        // Reads the identifier from the end of the list, which relies on a new account being added
        // last.
        return vault->unlockedState()->internetAccounts().back()->id();
    }

    // An unknown account and an account without a key both give nullopt. The added failure keeps a
    // mistyped identifier from passing a test that expects no key.
    std::optional<TotpUrlDescriptor> keyOf(const std::string& id)
    {
        for (const auto& account : vault->unlockedState()->internetAccounts()) {
            if (account->id() == id) return account->totp();
        }
        ADD_FAILURE() << "no account " << id;
        return std::nullopt;
    }

    void open(const std::string& text)
    {
        // Taken before the story runs, so that sentSince leaves out the requests that created the
        // accounts.
        before = serverLog(*vault).size();
        // The parsed link is dereferenced unchecked: the text must at least be a well-formed URI,
        // whatever the story then thinks of it.
        runTask(TotpLinkStory::handleTotpLink(*Uri::parse(text)));
    }

    ChosenVault chosen;
    bool editOne = true;
    std::vector<std::string> asked;
    std::optional<TotpInitialData> started;
    std::size_t before = 0;
    std::vector<std::string> sentWhenEdited;
};

TEST_F(TotpLinkStoryTest, TheKeyGoesToThePickedAccountAndIsSentBeforeSuccess)
{
    // The issuer is Example and the login alice. The first account matches by its name and the
    // second by its address, login.example.com; the third has the right name but the login bob, so
    // two matches are left. "Work" was added last and is the one picked.
    const std::string first = addAccount("Example mail", "alice");
    const std::string second = addAccount("Work", "alice", {"https://login.example.com"});
    addAccount("Example", "bob");
    open("otpauth://totp/Example:alice?secret=JBFHX9CSUMMI2IFV&issuer=Example");
    EXPECT_THAT(asked, ElementsAre("choose vault", "edit one of:\nExample mail (alice)\nWork (alice)",
                                   "pick among 2", "edited Work"));
    EXPECT_THAT(sentWhenEdited, ElementsAre("editInternetAccountTotp"));
    EXPECT_EQ(keyOf(second), TotpUrlDescriptor::fromSecret("JBFHX9CSUMMI2IFV"));
    EXPECT_EQ(keyOf(first), std::nullopt);
    EXPECT_EQ(searchState().value(), "Work");
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    EXPECT_EQ(synchronizationState().value(), SyncState::success);
    // Searches for the first eight characters of the secret, so a shortened copy in a log line is
    // caught too.
    for (const auto& line : recorder().logs) EXPECT_EQ(line.find("JBSWY3DP"), std::string::npos) << line;
}

TEST_F(TotpLinkStoryTest, DecliningTheOneMatchOffersANewAccount)
{
    const std::string only = addAccount("Bank", "ann");
    editOne = false;
    // The link says "bank" and the account "Bank": matching ignores case, while the creation
    // screen receives the issuer as the link spells it.
    open("otpauth://totp/bank:ann?secret=JBSWY3DP");
    EXPECT_THAT(asked, ElementsAre("choose vault", "edit Bank (ann)?", "create?", "creation screen"));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->issuer, "bank");
    EXPECT_EQ(keyOf(only), std::nullopt);
}

TEST_F(TotpLinkStoryTest, NoMatchNoLoginOrNoVault)
{
    addAccount("Bank", "ann");
    // Another login, then no login at all: no account is named.
    for (const char* text : {"otpauth://totp/Bank:bob?secret=JBSWY3DP", "otpauth://totp/Bank?secret=JBSWY3DP"}) {
        SCOPED_TRACE(text);
        asked.clear();
        open(text);
        // With no match the creation screen opens directly; the "create?" question belongs to the
        // case where a match was declined.
        EXPECT_THAT(asked, ElementsAre("choose vault", "creation screen"));
    }
    asked.clear();
    // An empty choice stands for a dismissed vault screen. The story then stops without an error
    // report.
    chosen = {};
    open("otpauth://totp/Bank:ann?secret=JBSWY3DP");
    EXPECT_THAT(asked, ElementsAre("choose vault"));
    EXPECT_THAT(reportContexts(), IsEmpty());
}

// The server refuses the change (an unreachable server would leave it kept in the data file).
TEST_F(TotpLinkStoryTest, AFailedSynchronisationIsAnUpdateError)
{
    addAccount("Bank", "ann");
    // The refusal is carried by the body of an answer whose HTTP status is 200.
    addFault({{"action", "error"},
              {"status", 200},
              {"endpoint", "update-perso-vault-events"},
              {"body", boost::json::object{{"error", "device_revoked"}}},
              {"times", 0}});
    runTask(TotpLinkStory::handleTotpLink(*Uri::parse("otpauth://totp/Bank:ann?secret=JBSWY3DP")));
    EXPECT_THAT(asked, ElementsAre("choose vault", "edit Bank (ann)?", "update error"));
    // The synchronisation's own reports come first; the story's ends the run.
    ASSERT_THAT(reportContexts(), ::testing::Not(IsEmpty()));
    EXPECT_EQ(reportContexts().back(), "handleTotpLink");
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
}

// A link whose algorithm has no link form ("MD5") gives its key as an import keeps it, without
// that name: the codes are the same, and every export of the vault can write the key.
TEST_F(TotpLinkStoryTest, AnAlgorithmWithoutLinkFormIsLeftOutAsAnImportLeavesIt)
{
    const std::string bank = addAccount("Bank", "ann");
    open("otpauth://totp/Bank:ann?secret=JBSWY3DP&algorithm=MD5&digits=8");
    // The extra parentheses keep the preprocessor from splitting the braced initialiser at its
    // comma.
    EXPECT_EQ(keyOf(bank), (TotpUrlDescriptor{.secret = "JBSWY3DP", .digits = 8}));
    // No account matches Shop and bob, so this link ends on the creation screen, which fills
    // `started`.
    open("otpauth://totp/Shop:bob?secret=JBSWY3DP&algorithm=md5");
    ASSERT_TRUE(started);
    EXPECT_EQ(started->totp, TotpUrlDescriptor::fromSecret("JBSWY3DP"));
    // A name with a link form stays as written.
    open("otpauth://totp/Shop:bob?secret=JBSWY3DP&algorithm=sha256");
    // `started` holds the previous link's data until the creation screen replaces it. That data
    // had no algorithm, so a stale value would fail here.
    EXPECT_EQ(started->totp.algorithm, "sha256");
    const auto rows = vault->generateExport();
    // The Shop links add no row, since the test's creation screen just records its data and
    // creates no account.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].totp, "otpauth://totp/?secret=JBSWY3DP&digits=8");
}

// A key kept with such a name before links lost it is still exported, written without it.
TEST_F(TotpLinkStoryTest, AKeyKeptWithAnAlgorithmWithoutLinkFormIsExported)
{
    runTask(vault->createInternetAccount("ann", "Bank", std::nullopt, "0_0", "pw",
                                         TotpUrlDescriptor{.secret = "JBSWY3DP", .algorithm = "MD5", .period = 60}, {}, true));
    runTask(vault->createInternetAccount("bob", "Shop", std::nullopt, "0_0", "pw", TotpUrlDescriptor::fromSecret("ABC"), {}, true));
    const auto rows = vault->generateExport();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].totp, "otpauth://totp/?secret=JBSWY3DP&period=60");
    EXPECT_EQ(rows[1].totp, "otpauth://totp/?secret=ABC");
}

TEST_F(TotpLinkStoryTest, MissingCallbacksAndUnreadableLinksAreReported)
{
    addAccount("Bank", "ann");
    open("otpauth://totp/Bank:ann?secret=JBSWY3DP&period=soon");
    // The first link failed on its period, which is not a number. This one is well formed, so its
    // report can come just from the cleared callbacks.
    TotpLinkStory::callbacks() = {};
    open("otpauth://totp/Bank:ann?secret=JBSWY3DP");
    EXPECT_EQ(reportContexts(),
              (std::vector<std::string>{"TotpLinkStory.handleTotpLink", "TotpLinkStory.handleTotpLink"}));
}

}  // namespace
}  // namespace tessaly
