#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/json/array.hpp>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "core/uri.h"
#include "core/uri_component.h"
#include "platform/sso/sso.h"
#include "support/run_task.h"
#include "tests/vaults_pro/pro_access_fixture.h"

namespace tessaly::testing {

// The external browser of the sign-on tests, in front of the local organisation server's identity
// provider: records the pages the app opens, and plays the provider's page on demand.
class IdentityProviderBrowser {
public:
    IdentityProviderBrowser()
    {
        SSO::resetForTesting();
        SSO::setUrlOpenerForTesting([this](std::string url) -> QCoro::Task<> {
            opened.push_back(std::move(url));
            co_return;
        });
    }
    ~IdentityProviderBrowser() { SSO::resetForTesting(); }

    // The provider signs `email` in on the last page opened and sends the browser to the app's
    // link, which the deep-link hub hands over.
    void signIn(const std::optional<std::string>& email)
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
};

// The professional vault tests with the first organisation offering single sign-on through the
// local server's own identity provider, and the browser in front of it.
class SingleSignOnTest : public ProAccessTest {
protected:
    void SetUp() override
    {
        ProAccessTest::SetUp();
        organisation->control("POST", "bank", {{"id", 1}, {"ssoConfigs", boost::json::array{"built-in"}}});
    }
    void TearDown() override
    {
        organisation->control("POST", "config", {{"openidError", nullptr}});
        organisation->control("POST", "bank", {{"id", 1}, {"ssoConfigs", boost::json::array{}}});
        ProAccessTest::TearDown();
    }

    // The first organisation's configuration as its server gives it now.
    ProVaultConfig withSSO() const
    {
        return ProVaultConfig{
            "Tessaly Demo", false,
            std::vector<SSOConfig>{{organisation->baseUrl() + "/oidc/tessaly-demo/.well-known/openid-configuration",
                                    "tessaly-tessaly-demo"}}};
    }

    IdentityProviderBrowser browser;
};

}  // namespace tessaly::testing
