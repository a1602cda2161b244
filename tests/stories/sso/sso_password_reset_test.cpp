// The forgotten master password of a professional vault reset through the organisation's single
// sign-on, against the local organisation server and its identity provider; the browser is played
// by the test.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/exception_text.h"
#include "core/user_error_text.h"
#include "model/exceptions/auth_exceptions.h"
#include "platform/sso/sso.h"
#include "state/app/loading_state.h"
#include "state/vaults/current_vault.h"
#include "support/refusing_desktop.h"
#include "support/run_task.h"
#include "tests/stories/sso/identity_provider_browser.h"
#include "vaults/pro/pro_password_reset_stories.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kNewPassword = "Another horse 2!";

class SSOPasswordReset : public SingleSignOnTest {
protected:
    // A locked vault holding kPassword, as the vault list describes it once the organisation's
    // configuration offers single sign-on.
    ProVaultPublicDescription lockedVaultWithSSO(const std::string& email)
    {
        const std::int64_t index = enrolWithContent(email);
        forgetReportsSoFar();
        const ProVaultPublicDescription enrolled = vault(index)->description();
        return ProVaultPublicDescription(
            enrolled.index(), enrolled.deviceId(), enrolled.email(),
            withSSO(), enrolled.serverUrl(), enrolled.deviceMetadata());
    }

    // The lock after the enrolment asks a host that tests do not have for a restart: only what
    // the reset reports counts.
    void forgetReportsSoFar()
    {
        reporter.reset();
        reporter.emplace();
    }

    ResetMasterPasswordRequest request()
    {
        ResetMasterPasswordRequest request;
        request.onError = [this](const TessalyException* error) {
            calls.push_back(std::string("error ") + (error ? error->toString() : "other"));
            if (dynamic_cast<const SSOEmailMismatchException*>(error)) calls.back() = "error mismatch";
        };
        request.onSuccess = [this] { calls.push_back("success"); };
        request.openVault = [this] { calls.push_back("open"); };
        request.askNewPassword = [this]() -> QCoro::Task<std::optional<std::string>> {
            calls.push_back(std::string("ask") + (loadingStateNotifier().value().isLoading ? " under the loader" : ""));
            co_return std::string(kNewPassword);
        };
        return request;
    }

    std::vector<std::string> calls;
};

TEST_F(SSOPasswordReset, TheVouchedMailboxGetsANewPasswordAndTheVaultOpens)
{
    const std::string email = newEmail("Reset");
    const ProVaultPublicDescription described = lockedVaultWithSSO(email);
    // The provider first refuses: the user is told and may sign in again from the same page.
    organisation->control("POST", "config", {{"openidError", "access_denied"}});
    auto resetting = storyResetMasterPasswordWithSSO(request(), described);
    spinUntil([this] { return !browser.opened.empty(); });
    EXPECT_THAT(browser.opened.back(), HasSubstr("prompt=login"));
    browser.signIn(std::nullopt);
    EXPECT_THAT(toasts, ElementsAre("Refused by the test identity provider."));
    EXPECT_THAT(calls, IsEmpty());

    organisation->control("POST", "config", {{"openidError", nullptr}});
    // The address as the user types it, capitals included.
    browser.signIn(email);
    spinUntil([this] { return calls.size() >= 3; });
    EXPECT_THAT(calls, ElementsAre("ask", "success", "open"));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    EXPECT_TRUE(vault(described.index())->isUnlocked());
    ASSERT_TRUE(currentVault().value());
    EXPECT_EQ(currentVault().value()->index, described.index());
    EXPECT_THAT(reportContexts(), IsEmpty());

    // The server knows the new password only.
    runTask(vault(described.index())->lock(nullptr));
    EXPECT_TRUE(unlock(described.index(), {{kPassword, kNewPassword}}));
    EXPECT_EQ(screens.checks.size(), 2u);
}

TEST_F(SSOPasswordReset, AnotherMailboxStopsBeforeTheBackupIsAsked)
{
    const ProVaultPublicDescription described = lockedVaultWithSSO(newEmail("Owner"));
    auto resetting = storyResetMasterPasswordWithSSO(request(), described);
    spinUntil([this] { return !browser.opened.empty(); });
    browser.signIn(newEmail("Someone.else"));
    spinUntil([this] { return !calls.empty(); });
    EXPECT_THAT(calls, ElementsAre("error mismatch"));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    EXPECT_FALSE(vault(described.index())->isUnlocked());
    EXPECT_FALSE(currentVault().value());
}

// The local part's "+" extension names the same mailbox: the reset goes to the organisation
// server, which here keeps to the exact address it enrolled.
TEST_F(SSOPasswordReset, AnExtendedAddressIsTheSameMailboxForTheApp)
{
    const std::string email = newEmail("Plus");
    const ProVaultPublicDescription described = lockedVaultWithSSO(email);
    const std::string extended = email.substr(0, email.find('@')) + "+sso" + email.substr(email.find('@'));
    addOrganisationFault({{"action", "delay"}, {"ms", 0}, {"times", 0}, {"endpoint", "get-password-backup"}});
    auto resetting = storyResetMasterPasswordWithSSO(request(), described);
    spinUntil([this] { return !browser.opened.empty(); });
    browser.signIn(extended);
    spinUntil([this] { return !calls.empty(); });
    EXPECT_GE(organisationFaultMatches(), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0], "error mismatch");
    EXPECT_THAT(calls[0], HasSubstr("error "));
    EXPECT_FALSE(vault(described.index())->isUnlocked());
}

TEST_F(SSOPasswordReset, AnOrganisationWithoutSingleSignOnOpensNoBrowserAndSaysSo)
{
    const std::int64_t index = enrolWithContent(newEmail("Nosso"));
    forgetReportsSoFar();
    // The interface's words for the failure, as the app installs them.
    struct UserWords {
        UserWords() { setUserErrorText([](const std::exception_ptr&) { return std::string("in the user's words"); }); }
        ~UserWords() { setUserErrorText({}); }
    } words;
    runTask(storyResetMasterPasswordWithSSO(request(), vault(index)->description()));
    EXPECT_THAT(browser.opened, IsEmpty());
    EXPECT_THAT(calls, IsEmpty());
    EXPECT_THAT(toasts, ElementsAre("in the user's words")) << "never the failure's own text";
    EXPECT_THAT(reportContexts(), ElementsAre("storyResetMasterPasswordWithSSO"));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

// "Forgotten password?" asks the organisation server whether it offers single sign-on now: what
// an administrator turned on or off since the vault was described holds at once, and a server
// that cannot answer leaves the stored configuration.
TEST_F(SSOPasswordReset, TheForgottenPasswordFollowsTheOrganisationsSingleSignOnAsItIsNow)
{
    const std::int64_t index = enrolWithContent(newEmail("Forgot"));
    forgetReportsSoFar();
    const auto offersSSO = [&] {
        const ProVaultPublicDescription described = vault(index)->description();
        return described.config().ssoConfigs && !described.config().ssoConfigs->empty();
    };
    ASSERT_FALSE(offersSSO()) << "described without single sign-on";
    const struct {
        boost::json::array offered;
        bool serverAnswers;
        const char* way;
    } cases[] = {
        {{"built-in"}, true, "sign-on"},
        {{}, true, "code"},
        {{"built-in"}, false, "code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offered.size());
        organisation->control("POST", "bank", {{"id", 1}, {"ssoConfigs", c.offered}});
        if (!c.serverAnswers) addOrganisationFault({{"action", "error"}, {"endpoint", "bank-config"}, {"times", 0}});
        ForgottenProPasswordRequest forgotten;
        forgotten.vaultIndex = index;
        forgotten.withSingleSignOn = [this, index](ProVaultPublicDescription described) {
            EXPECT_EQ(described.index(), index);
            calls.push_back("sign-on");
        };
        forgotten.withEmailCode = [this] { calls.push_back("code"); };
        calls.clear();
        runTask(storyForgottenProMasterPassword(std::move(forgotten)));
        EXPECT_THAT(calls, ElementsAre(c.way));
        EXPECT_EQ(offersSSO(), std::string(c.way) == "sign-on") << "the vault's description follows";
        EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    }
    EXPECT_THAT(browser.opened, IsEmpty()) << "only the way is chosen";
}

// A vault described with single sign-on that its organisation turned off: the provider gives no
// configuration, which the user reads in the interface's words, never the protocol's English.
TEST_F(SSOPasswordReset, AProviderThatGivesNoConfigurationIsToldInTheInterfacesWords)
{
    const ProVaultPublicDescription described = lockedVaultWithSSO(newEmail("Gone"));
    organisation->control("POST", "bank", {{"id", 1}, {"ssoConfigs", boost::json::array{}}});
    struct Words {
        Words()
        {
            setUserErrorText([](const std::exception_ptr& error) { return "told: " + exceptionText(error); });
        }
        ~Words() { setUserErrorText({}); }
    } words;
    auto resetting = storyResetMasterPasswordWithSSO(request(), described);
    spinUntil([this] { return !toasts.empty(); });
    EXPECT_THAT(toasts, ElementsAre("told: IdentityProviderUnavailableException"));
    EXPECT_THAT(browser.opened, IsEmpty());
    EXPECT_THAT(calls, IsEmpty());
}

TEST_F(SSOPasswordReset, WithoutAWebBrowserTheUserIsToldAndNoSignInWaits)
{
    const ProVaultPublicDescription described = lockedVaultWithSSO(newEmail("Nobrowser"));
    const auto desktop = std::make_shared<RefusingDesktop>();
    setDesktop(desktop);
    // The app's own way to the browser, not the test's.
    SSO::setUrlOpenerForTesting({});
    struct Restore {
        ~Restore()
        {
            setDesktop(nullptr);
            setUserErrorText({});
        }
    } restore;
    setUserErrorText([](const std::exception_ptr& error) { return "told: " + exceptionText(error); });

    runTask(storyResetMasterPasswordWithSSO(request(), described));
    ASSERT_EQ(desktop->asked.size(), 1u);
    EXPECT_THAT(desktop->asked[0], HasSubstr("prompt=login"));
    EXPECT_THAT(toasts, ElementsAre("told: WebBrowserUnavailableException"));
    EXPECT_THAT(calls, IsEmpty());
    EXPECT_EQ(SSO::pendingCount(), 0u);
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    EXPECT_FALSE(vault(described.index())->isUnlocked());
}

}  // namespace
}  // namespace tessaly::testing
