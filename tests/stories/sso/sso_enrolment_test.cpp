// Enrolment of a professional vault by single sign-on, against the local organisation server and
// its identity provider; the browser is played by the test.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/json/array.hpp>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "core/uri.h"
#include "core/uri_component.h"
#include "platform/sso/sso.h"
#include "state/app/loading_state.h"
#include "state/text/lower_case.h"
#include "stories/sso/sso_stories.h"
#include "support/run_task.h"
#include "tests/vaults_pro/pro_access_fixture.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SSOEnrolment : public ProAccessTest {
protected:
    void SetUp() override
    {
        ProAccessTest::SetUp();
        SSO::resetForTesting();
        SSO::setUrlOpenerForTesting([this](std::string url) -> QCoro::Task<> {
            opened.push_back(std::move(url));
            co_return;
        });
        organisation->control("POST", "bank", {{"id", 1}, {"ssoConfigs", boost::json::array{"built-in"}}});
    }
    void TearDown() override
    {
        organisation->control("POST", "config", {{"openidError", nullptr}});
        organisation->control("POST", "bank", {{"id", 1}, {"ssoConfigs", boost::json::array{}}});
        SSO::resetForTesting();
        ProAccessTest::TearDown();
    }

    ProVaultConfig withSSO() const
    {
        return ProVaultConfig{
            "Tessaly Demo", false,
            std::vector<SSOConfig>{{organisation->baseUrl() + "/oidc/tessaly-demo/.well-known/openid-configuration",
                                    "tessaly-tessaly-demo"}}};
    }

    SSOEnrolmentRequest request(ProVaultConfig config)
    {
        return {
            .serverUrl = organisation->setupUrl(),
            .config = std::move(config),
            .onError = [this](const std::string& error) { calls.push_back("error " + error); },
            .onEmailConfirmation = [this](std::int64_t index) { calls.push_back("confirm " + std::to_string(index)); },
            .onRedirect =
                [this] {
                    calls.push_back(std::string("redirect") +
                                    (loadingStateNotifier().value().isLoading ? " with loader" : ""));
                },
            .onSuccess = [this](std::int64_t index) { calls.push_back("ready " + std::to_string(index)); }};
    }

    // What the browser does with the provider's page: the provider signs `email` in and sends the
    // browser to the app's link, which the deep-link hub hands over.
    void signInInBrowser(const std::optional<std::string>& email)
    {
        ASSERT_FALSE(opened.empty());
        const std::string address = opened.back() + (email ? "&login_email=" + encodeUriComponent(*email) : "");
        QNetworkAccessManager manager;
        QNetworkRequest page(QUrl(QString::fromStdString(address)));
        page.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = manager.get(page);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        const std::string location = reply->rawHeader("Location").toStdString();
        ASSERT_TRUE(location.starts_with("tessaly://openidconnect/")) << location;
        runTask(SSO::onOpenidRedirect(*Uri::parse(location)));
    }

    std::vector<std::string> opened;
    std::vector<std::string> calls;
};

TEST_F(SSOEnrolment, AnOrganisationWithoutSingleSignOnFailsWithoutOpeningABrowser)
{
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

    calls.clear();
    auto again = SSOStories::enrollVaultWithSSO(request(withSSO()));
    spinUntil([this] { return opened.size() == 2; });
    signInInBrowser(email);
    spinUntil([this] { return calls.size() >= 2; });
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
