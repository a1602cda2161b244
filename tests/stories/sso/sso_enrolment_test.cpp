// Enrolment of a professional vault by single sign-on, against the local organisation server and
// its identity provider; the browser is played by the test.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/sso/sso.h"
#include "state/app/loading_state.h"
#include "state/text/lower_case.h"
#include "stories/sso/sso_stories.h"
#include "support/run_task.h"
#include "tests/stories/sso/identity_provider_browser.h"
#include "tests/vaults_pro/pro_access_fixture.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every callback of the story is turned into one line of text in calls, with its error or vault
// index, so a test compares kind, order and payload of all callbacks in a single list.
class SSOEnrolment : public SingleSignOnTest {
protected:
    SSOEnrolmentRequest request(ProVaultConfig config)
    {
        return {
            .serverUrl = organisation->setupUrl(),
            .config = std::move(config),
            .onError = [this](const std::string& error) { calls.push_back("error " + error); },
            .onEmailConfirmation = [this](std::int64_t index) { calls.push_back("confirm " + std::to_string(index)); },
            .onRedirect =
                [this] {
                    // The loader is read at the moment of the callback: "redirect with loader"
                    // proves that it was already showing when the story announced the redirect,
                    // which a check after the story's end could not tell.
                    calls.push_back(std::string("redirect") +
                                    (loadingStateNotifier().value().isLoading ? " with loader" : ""));
                },
            .onSuccess = [this](std::int64_t index) { calls.push_back("ready " + std::to_string(index)); }};
    }

    void signInInBrowser(const std::optional<std::string>& email) { browser.signIn(email); }

    // Bound to the base fixture's browser, which is constructed before this member, so pages
    // opened later show through it.
    const std::vector<std::string>& opened = browser.opened;
    std::vector<std::string> calls;
};

TEST_F(SSOEnrolment, AnOrganisationWithoutSingleSignOnFailsWithoutOpeningABrowser)
{
    // A configuration may lack the list altogether or hold an empty one; both must fail alike. The
    // two runs share calls, hence two entries, and the second must equal the first.
    for (const std::optional<std::vector<SSOConfig>>& configs :
         {std::optional<std::vector<SSOConfig>>(), std::optional<std::vector<SSOConfig>>(std::vector<SSOConfig>{})}) {
        runTask(SSOStories::enrollVaultWithSSO(request(ProVaultConfig{"Tessaly Demo", false, configs})));
    }
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_THAT(calls[0], ::testing::StartsWith("error "));
    EXPECT_EQ(calls[1], calls[0]);
    EXPECT_THAT(opened, IsEmpty());
    EXPECT_EQ(SSO::pendingCount(), 0u);
    EXPECT_THAT(reportContexts(), ElementsAre("SSO.startProtocol", "SSO.startProtocol"));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

TEST_F(SSOEnrolment, TheVouchedAddressGetsAnAuthorisedVaultAndASecondSignInFindsIt)
{
    const std::string email = newEmail("Sso");
    // The task is held rather than passed to runTask, which would wait for an end that only the
    // sign-in further down can bring.
    auto enrolling = SSOStories::enrollVaultWithSSO(request(withSSO()));
    spinUntil([this] { return !opened.empty(); });
    EXPECT_THAT(calls, IsEmpty()) << "the story waits for the browser";
    signInInBrowser(email);
    spinUntil([this] { return calls.size() >= 2; });
    ASSERT_THAT(calls, ElementsAre("redirect with loader", "ready 1"));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    ASSERT_EQ(storedProVaults().size(), 1u);
    EXPECT_EQ(storedProVaults()[0].email(), lowerCase(email));
    EXPECT_EQ(user(storedProVaults()[0].email()).at("devices").at(0).at("status").as_string(), "AUTHORIZED");

    // Only calls starts afresh, so that the wait for two entries is not met by the first run. The
    // opened pages are kept, which is why the next wait is for a second one.
    calls.clear();
    auto again = SSOStories::enrollVaultWithSSO(request(withSSO()));
    spinUntil([this] { return opened.size() == 2; });
    signInInBrowser(email);
    spinUntil([this] { return calls.size() >= 2; });
    // Index 1 again, with still one stored vault: the second enrolment led back to the existing
    // vault instead of adding another.
    EXPECT_THAT(calls, ElementsAre("redirect with loader", "ready 1"));
    EXPECT_EQ(storedProVaults().size(), 1u);
    EXPECT_THAT(reportContexts(), IsEmpty());
}

TEST_F(SSOEnrolment, AProviderRefusalIsShownAndTheSignInStillWaitsForItsRedirect)
{
    organisation->control("POST", "config", {{"openidError", "access_denied"}});
    auto enrolling = SSOStories::enrollVaultWithSSO(request(withSSO()));
    spinUntil([this] { return !opened.empty(); });
    signInInBrowser(std::nullopt);
    EXPECT_THAT(calls, ElementsAre("error Refused by the test identity provider."));
    // The refusal leaves the sign-in pending. That is what lets the next redirect from the same
    // page finish the same enrolling task, with no second call to the story.
    EXPECT_EQ(SSO::pendingCount(), 1u);

    // The user tries again in the same browser page.
    organisation->control("POST", "config", {{"openidError", nullptr}});
    signInInBrowser(newEmail("Retry"));
    spinUntil([this] { return calls.size() >= 3; });
    EXPECT_THAT(calls, ElementsAre("error Refused by the test identity provider.", "redirect with loader", "ready 1"));
    EXPECT_THAT(reportContexts(), IsEmpty());
}

}  // namespace
}  // namespace tessaly::testing
