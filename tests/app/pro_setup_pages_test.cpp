// The professional vault enrolment pages against the local organisation server: the set-up URL
// page (typed or from a link), the e-mail and code pages, and the single sign-on choice with the
// organisation's identity provider.
#include <gtest/gtest.h>

#include <boost/json/array.hpp>

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTest>

#include "app/pages/pro_setup/pro_setup_pages.h"
#include "app/pages/pro_setup/pro_vault_sso_page.h"
#include "app_links_fixture.h"
#include "core/uri_component.h"
#include "platform/sso/sso.h"
#include "vaults/setup/pro_vault_creation_stories.h"
#include "state/vaults/initial_pro_vault.h"
#include "support/local_organisation_server.h"
#include "support/refusing_desktop.h"
#include "ui/desktop/toolkit_desktop.h"

namespace tessaly {
namespace {

using testing::spinUntil;
using namespace std::chrono_literals;

TEST(ProSetupUrlValidator, NeedsAnHttpsOrganisationAddress)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "This field is required"},
        {"https://org.example/1", nullptr},
        {"https://org.example", nullptr},
        {"http://127.0.0.1:8080/1", nullptr},
        {"https://www.tessaly.com/pro-setup?url=https%3A%2F%2Forg.example%2F1", nullptr},
        // The app's own links are not set-up addresses.
        {"tessaly://pro-setup?url=https%3A%2F%2Forg.example", "Invalid url"},
        {"organisation", "Invalid url"},
        {"https://", "Invalid url"},
        // The device's keys would travel in the clear.
        {"http://org.example/1", "Invalid url"},
        {"http://localhost:8080/1", "Invalid url"},
        {"https://www.tessaly.com/pro-setup?url=http%3A%2F%2Forg.example", "Invalid url"},
        {"ftp://org.example/1", "Invalid url"},
    };
    for (const auto& c : cases) {
        const std::optional<QString> error = proSetupUrlValidator(QString::fromUtf8(c.text));
        // Comparing optionals keeps "no error" apart from an error with an empty text.
        EXPECT_EQ(error, c.error ? std::optional<QString>(QString::fromUtf8(c.error)) : std::nullopt) << c.text;
    }
}

// One organisation server serves the whole suite, while googletest builds a new fixture object for
// each test. What a test changes on the server therefore outlives it and has to be put back,
// whereas the recorded addresses start empty every time.
class ProSetupPagesTest : public testing::AppLinksHubTest {
protected:
    static void SetUpTestSuite() { organisation = std::make_unique<testing::LocalOrganisationServer>(); }
    static void TearDownTestSuite() { organisation.reset(); }

    void SetUp() override
    {
        // The base class goes first: the product's server, used just below, has to be there.
        testing::AppLinksHubTest::SetUp();
        // The product's server knows the organisation, as typed bare or by its set-up URL.
        server->control("POST", "config",
                        {{"proUrls", boost::json::array{organisation->setupUrl(), organisation->baseUrl()}}});
        SSO::resetForTesting();
        // Replaces the browser: the sign-in address is only recorded, and the test later plays the
        // user's part with signInInBrowser. The co_return makes the lambda a coroutine, as its
        // QCoro::Task return type requires.
        SSO::setUrlOpenerForTesting([this](std::string url) -> QCoro::Task<> {
            opened.push_back(std::move(url));
            co_return;
        });
    }
    void TearDown() override
    {
        // The null and empty values take back the single sign-on, the move to another address and
        // the provider's refusal. Otherwise the next test would meet the sign-on choice, or a
        // moved organisation, where it expects the e-mail page.
        organisation->control("POST", "bank", {{"id", 1}, {"ssoConfigs", boost::json::array{}}, {"newUrl", nullptr}});
        organisation->control("POST", "config", {{"openidError", nullptr}, {"openidLifetimeSeconds", 600}});
        SSO::resetForTesting();
        setInitialProVaultIndex(std::nullopt);
        auto& list = vaultListOrchestrator();
        // The tests count vaults from zero, so the ones enrolled here are removed before the next
        // test.
        for (const auto& vault : list.proVaults().values()) list.removeProVault(vault->vaultIndex());
        testing::AppLinksHubTest::TearDown();
    }

    // The counter belongs to the shared server and keeps growing from test to test, so only the
    // difference between two readings means something.
    static std::int64_t organisationRequests()
    {
        return organisation->control("GET", "faults").at("requests").to_number<std::int64_t>();
    }

    // Returns the first visible error text, or an empty string when there is no page or no visible
    // error. The tests wait on that empty string to learn whether an error has appeared.
    QString errorOnTop()
    {
        if (!navigator().top()) return {};
        // A page that redrew may still hold its previous, hidden content for a moment.
        for (auto* error : navigator().top()->findChildren<QLabel*>(QStringLiteral("enrolmentError"))) {
            if (error->isVisible()) return error->text();
        }
        return {};
    }

    // The provider's sign-in page opened in the "browser": it signs `email` in and sends the
    // browser to the app's link, which arrives as every later link does.
    void signInInBrowser(const std::string& email)
    {
        // Takes the latest recorded address, so after a retry it signs in to the new run and not
        // the refused one. The e-mail is encoded because it becomes one more parameter of a query.
        ASSERT_FALSE(opened.empty());
        QNetworkAccessManager manager;
        QNetworkRequest page(QUrl(QString::fromStdString(opened.back() + "&login_email=" + encodeUriComponent(email))));
        // The redirect leads to the app's own scheme, which the network manager cannot fetch. With
        // the manual policy the reply ends at the redirect and its Location header can be read.
        page.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = manager.get(page);
        spinUntil([reply] { return reply->isFinished(); });
        const std::string location = reply->rawHeader("Location").toStdString();
        // The location is already copied, and the reply is handed back before the assertion, which
        // would leave the function on failure.
        reply->deleteLater();
        ASSERT_TRUE(location.starts_with("tessaly://openidconnect/")) << location;
        laterLink(location);
    }

    // From the set-up URL to the single sign-on choice of an organisation offering it.
    ProVaultSsoOrMailConfigScreen* openSsoChoice()
    {
        // A non-empty ssoConfigs is what brings the choice page; it must be set before continue,
        // when the app asks the organisation. TearDown empties it again.
        organisation->control("POST", "bank", {{"id", 1}, {"ssoConfigs", boost::json::array{"built-in"}}});
        navigator().push(new CreateProVaultScreen(QString::fromStdString(organisation->setupUrl())));
        clickOnTop(QStringLiteral("creationContinueButton"));
        spinUntil([&] { return topPage() == QStringLiteral("proVaultSsoOrMailPage"); });
        EXPECT_EQ(topPage(), QStringLiteral("proVaultSsoOrMailPage"));
        // Null when another page is on top, so a caller should check the result before using it.
        return qobject_cast<ProVaultSsoOrMailConfigScreen*>(navigator().top());
    }
    // Returns once an address is recorded. It suits the first run of a test only: with an address
    // already in the list the wait would end at once, so a second run has to compare the list's
    // size instead.
    void startSso()
    {
        QTest::mouseClick(onTop(QStringLiteral("ssoChoiceCard")), Qt::LeftButton);
        clickOnTop(QStringLiteral("creationContinueButton"));
        spinUntil([&] { return !opened.empty(); });
    }

    // Static, so that the suite's set-up can create it and a local guard such as MailedCodesAgain
    // can reach it without a pointer to the fixture.
    static inline std::unique_ptr<testing::LocalOrganisationServer> organisation;
    // One entry for each time the app asked for the browser, the latest at the back.
    std::vector<std::string> opened;
};

TEST_F(ProSetupPagesTest, ASetUpLinkShowsTheAddressAndCallsTheServerOnlyAfterContinue)
{
    listen();
    // Read before the link arrives, so a request sent merely by opening the page would be counted.
    const std::int64_t before = organisationRequests();
    laterLink("tessaly://pro-setup?url=" + encodeUriComponent(organisation->setupUrl()));
    spinUntil([&] { return topPage() == QStringLiteral("createProVaultPage"); });
    auto* page = qobject_cast<CreateProVaultScreen*>(navigator().top());
    ASSERT_NE(page, nullptr);
    // The field shows the decoded address, not the encoded form that travelled in the link.
    EXPECT_EQ(page->urlText(), QString::fromStdString(organisation->setupUrl()));
    // Twenty turns of the event loop give a queued request the chance to leave before the counter
    // is read again; a check right after the page opened could pass too early.
    for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(organisationRequests(), before) << "nothing is sent before the user continues";

    clickOnTop(QStringLiteral("creationContinueButton"));
    spinUntil([&] { return topPage() == QStringLiteral("proVaultEmailSetupPage"); });
    ASSERT_EQ(topPage(), QStringLiteral("proVaultEmailSetupPage")) << "no single sign-on: straight to the e-mail";
    EXPECT_GT(organisationRequests(), before);
    EXPECT_EQ(onTop<QLabel>(QStringLiteral("organisationName"))->text(), QStringLiteral("Tessaly Demo"));
}

TEST_F(ProSetupPagesTest, AnAddressWithoutHttpsIsRefusedWithoutContactingIt)
{
    navigator().push(new CreateProVaultScreen);
    const struct {
        const char* typed;
        const char* fieldError;
    } cases[] = {
        {"", "This field is required"},
        {"http://org.example/1", "Invalid url"},
        {"tessaly://pro-setup?url=https%3A%2F%2Forg.example", "Invalid url"},
        {"word", "Invalid url"},
    };
    const std::int64_t before = organisationRequests();
    for (const auto& c : cases) {
        type(QStringLiteral("proSetupUrlField"), QString::fromUtf8(c.typed));
        clickOnTop(QStringLiteral("creationContinueButton"));
        QCoreApplication::processEvents();
        EXPECT_EQ(topPage(), QStringLiteral("createProVaultPage")) << c.typed;
        // These refusals come from the form field's own validator. Failures reported by the server
        // appear in the separate label that errorOnTop reads.
        EXPECT_EQ(onTop<FreezeSafeTextFormField>(QStringLiteral("proSetupUrlFormField"))->errorText(),
                  QString::fromUtf8(c.fieldError))
            << c.typed;
    }
    // One reading after the loop covers all four texts, since a single request for any of them
    // would raise the counter.
    EXPECT_EQ(organisationRequests(), before);
}

TEST_F(ProSetupPagesTest, AnUnknownOrganisationIsARedTextUnderTheField)
{
    navigator().push(new CreateProVaultScreen);
    // The address is well formed and passes the field's validator, so the refusal can only come
    // after asking the server.
    type(QStringLiteral("proSetupUrlField"), QString::fromStdString(organisation->baseUrl() + "/404"));
    clickOnTop(QStringLiteral("creationContinueButton"));
    spinUntil([&] { return !errorOnTop().isEmpty(); }, 30s);
    EXPECT_FALSE(errorOnTop().isEmpty());
    EXPECT_EQ(topPage(), QStringLiteral("createProVaultPage"));
    EXPECT_EQ(qobject_cast<CreateProVaultScreen*>(navigator().top())->urlText(),
              QString::fromStdString(organisation->baseUrl() + "/404"))
        << "the field keeps its text";
}

TEST_F(ProSetupPagesTest, TheEmailedCodeAuthorisesTheDeviceAndClosesEveryCreationPage)
{
    navigator().push(new CreateProVaultScreen(QString::fromStdString(organisation->setupUrl())));
    clickOnTop(QStringLiteral("creationContinueButton"));
    spinUntil([&] { return topPage() == QStringLiteral("proVaultEmailSetupPage"); });
    ASSERT_EQ(topPage(), QStringLiteral("proVaultEmailSetupPage"));
    type(QStringLiteral("proEmailField"), QStringLiteral("not-an-address"));
    clickOnTop(QStringLiteral("creationContinueButton"));
    // Read without waiting: the address is checked on the spot, before anything is sent.
    EXPECT_EQ(onTop<FreezeSafeTextFormField>(QStringLiteral("proEmailFormField"))->errorText(), QStringLiteral("Invalid email"));

    type(QStringLiteral("proEmailField"), QStringLiteral("Ann.Code@Demo.example"));
    clickOnTop(QStringLiteral("creationContinueButton"));
    spinUntil([&] { return topPage() == QStringLiteral("emailConfirmationPage"); }, 60s);
    ASSERT_EQ(topPage(), QStringLiteral("emailConfirmationPage"));
    EXPECT_EQ(onTop<QLabel>(QStringLiteral("vaultEmail"))->text(), QStringLiteral("ann.code@demo.example"));
    EXPECT_EQ(onTop<QLabel>(QStringLiteral("organisationName"))->text(), QStringLiteral("Tessaly Demo"));

    // A wrong code is a red text; the page stays.
    type(QStringLiteral("verificationCodeField"), QStringLiteral("00000000"));
    clickOnTop(QStringLiteral("validateCodeButton"));
    spinUntil([&] { return !errorOnTop().isEmpty(); }, 30s);
    EXPECT_FALSE(errorOnTop().isEmpty());
    EXPECT_EQ(topPage(), QStringLiteral("emailConfirmationPage"));

    // Another e-mail: the field is emptied and focused, and the toast says so.
    clickOnTop(QStringLiteral("resendEmailButton"));
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Email sent")); }, 30s);
    EXPECT_TRUE(errorOnTop().isEmpty());
    EXPECT_TRUE(onTop<QLineEdit>(QStringLiteral("verificationCodeField"))->text().isEmpty());

    // The field's hint is as long as the mailed code.
    const QString mailed = QString::fromStdString(organisation->lastMail("ann.code@demo.example", "device_validation"));
    EXPECT_EQ(onTop<QLineEdit>(QStringLiteral("verificationCodeField"))->placeholderText().size(), mailed.size());
    type(QStringLiteral("verificationCodeField"), mailed);
    clickOnTop(QStringLiteral("validateCodeButton"));
    // The vault is in the list as soon as its code is awaited, as the revoked device's test shows
    // too. The count therefore says nothing about the code being accepted; the change of page
    // below does.
    ASSERT_EQ(vaultListOrchestrator().proVaults().values().size(), 1u);

    // Every creation page closes and the new vault's unlock goes on by itself to its first
    // password: the user does not have to find its tile.
    spinUntil([&] { return topPage() == QStringLiteral("createMasterPasswordPage"); }, 60s);
    ASSERT_EQ(topPage(), QStringLiteral("createMasterPasswordPage"));
    EXPECT_EQ(navigator().depth(), 2) << "the vault list, then the password page";

    // The organisation's rules show as the user types, and the button waits for them.
    type(QStringLiteral("masterPasswordField"), QStringLiteral("correct horse battery staple"));
    type(QStringLiteral("repeatPasswordField"), QStringLiteral("correct horse battery staple"));
    // The same label is checked again after the second password: it must be hidden, not merely
    // emptied.
    auto* rules = onTop<QLabel>(QStringLiteral("masterPasswordRules"));
    EXPECT_TRUE(rules->isVisible());
    // The first password is long but has no capital and no digit, so two rules remain. "Correct
    // horse battery 7" has both, which hides the rules and frees the button.
    EXPECT_EQ(rules->text(), QStringLiteral("You must add at least one uppercase\nYou must add at least one number"));
    EXPECT_FALSE(onTop<QPushButton>(QStringLiteral("masterPasswordSubmit"))->isEnabled());
    type(QStringLiteral("masterPasswordField"), QStringLiteral("Correct horse battery 7"));
    type(QStringLiteral("repeatPasswordField"), QStringLiteral("Correct horse battery 7"));
    EXPECT_FALSE(rules->isVisible());
    clickOnTop(QStringLiteral("masterPasswordSubmit"));
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); }, 120s);
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    ASSERT_TRUE(currentVault().value().has_value());
    EXPECT_TRUE(currentVault().value()->isPro);
}

TEST_F(ProSetupPagesTest, ADeviceTheAdministratorMustAcceptSaysSoAndTakesOnlyTheCodeMailedOnceAccepted)
{
    // TearDown does not put deviceEnrolment back, so this guard does. Its destructor also runs
    // when an ASSERT leaves the test early; without it the later tests would wait for codes that
    // are not mailed.
    struct MailedCodesAgain {
        ~MailedCodesAgain() { organisation->control("POST", "bank", {{"id", 1}, {"deviceEnrolment", "MAIL_SENT"}}); }
    } restore;
    organisation->control("POST", "bank", {{"id", 1}, {"deviceEnrolment", "PENDING"}});
    const std::string email = "ann.pending@demo.example";
    navigator().push(new CreateProVaultScreen(QString::fromStdString(organisation->setupUrl())));
    clickOnTop(QStringLiteral("creationContinueButton"));
    spinUntil([&] { return topPage() == QStringLiteral("proVaultEmailSetupPage"); });
    type(QStringLiteral("proEmailField"), QString::fromStdString(email));
    clickOnTop(QStringLiteral("creationContinueButton"));
    spinUntil([&] { return topPage() == QStringLiteral("emailConfirmationPage"); }, 60s);
    ASSERT_EQ(topPage(), QStringLiteral("emailConfirmationPage"));
    EXPECT_EQ(onTop<QLabel>(QStringLiteral("emailConfirmationPrompt"))->text(),
              QStringLiteral("An administrator must accept this device first. Then type here the code you will receive "
                             "by email at ann.pending@demo.example"));
    // lastMail throws when there is no such mail, which is how its absence is checked.
    EXPECT_THROW(organisation->lastMail(email, "device_validation"), std::runtime_error) << "nothing mailed yet";
    // No code exists yet, so whatever is typed is refused, and with the same words as a wrong
    // code.
    type(QStringLiteral("verificationCodeField"), QStringLiteral("123456"));
    clickOnTop(QStringLiteral("validateCodeButton"));
    spinUntil([&] { return !errorOnTop().isEmpty(); }, 30s);
    EXPECT_EQ(errorOnTop(), QStringLiteral("Wrong validation code."));

    ASSERT_EQ(vaultListOrchestrator().proVaults().values().size(), 1u);
    // The vault is already listed while its device waits, and its description holds the device id
    // that the administrator's acceptance needs.
    const std::string deviceId = vaultListOrchestrator().proVaults().values()[0]->description().deviceId();
    organisation->control("POST", "authorize-device", {{"email", email}, {"deviceId", deviceId}});
    // The code is mailed on acceptance, so it can be read only after the control call above.
    const std::string mailed = organisation->lastMail(email, "device_validation");
    // Makes sure that the code typed is wrong: should the mailed one happen to be "123456",
    // "654321" is typed instead.
    type(QStringLiteral("verificationCodeField"), mailed == "123456" ? QStringLiteral("654321") : QStringLiteral("123456"));
    clickOnTop(QStringLiteral("validateCodeButton"));
    spinUntil([&] { return errorOnTop() == QStringLiteral("Wrong validation code."); }, 30s);
    EXPECT_EQ(topPage(), QStringLiteral("emailConfirmationPage")) << "a code other than the mailed one is refused";
    type(QStringLiteral("verificationCodeField"), QString::fromStdString(mailed));
    clickOnTop(QStringLiteral("validateCodeButton"));
    spinUntil([&] { return topPage() == QStringLiteral("createMasterPasswordPage"); }, 60s);
    EXPECT_EQ(topPage(), QStringLiteral("createMasterPasswordPage"));
}

TEST_F(ProSetupPagesTest, OnAWideWindowTheSetUpPagesKeepTheirContentInACentredColumn)
{
    window->resize(1100, 720);
    // Waits until the top page is visible before measuring, as a page not yet shown may not have
    // its final layout. The helper returns what lies outside the column, so an empty list is the
    // success; the text names the page in a failure.
    const auto expectCentred = [&](const char* what) {
        spinUntil([&] { return navigator().top() && navigator().top()->isVisible(); });
        EXPECT_EQ(testing::outsideCentredColumn(navigator().top()), QStringList()) << what;
    };
    navigator().push(new CreateProVaultScreen(QString::fromStdString(organisation->setupUrl())));
    expectCentred("the set-up address");
    clickOnTop(QStringLiteral("creationContinueButton"));
    spinUntil([&] { return topPage() == QStringLiteral("proVaultEmailSetupPage"); });
    ASSERT_EQ(topPage(), QStringLiteral("proVaultEmailSetupPage"));
    expectCentred("the e-mail address");
    type(QStringLiteral("proEmailField"), QStringLiteral("wide@demo.example"));
    clickOnTop(QStringLiteral("creationContinueButton"));
    spinUntil([&] { return topPage() == QStringLiteral("emailConfirmationPage"); }, 60s);
    ASSERT_EQ(topPage(), QStringLiteral("emailConfirmationPage"));
    expectCentred("the e-mailed code");
}

TEST_F(ProSetupPagesTest, SingleSignOnWithoutAWebBrowserSaysSoOnThePage)
{
    // Stands in for the desktop, opens nothing and keeps the addresses it was asked for, which are
    // checked at the end.
    const auto desktop = std::make_shared<testing::RefusingDesktop>();
    setDesktop(desktop);
    // The desktop is shared by the whole program, so the usual one must return even if an
    // assertion ends the test early.
    struct ToolkitDesktopAgain {
        ~ToolkitDesktopAgain() { installToolkitDesktop(); }
    } restore;
    // The app's own way to the browser, not the test's.
    SSO::setUrlOpenerForTesting({});
    openSsoChoice();
    // startSso cannot be used here: it waits for an address in the recorded list, and with the
    // recording opener removed none ever arrives.
    QTest::mouseClick(onTop(QStringLiteral("ssoChoiceCard")), Qt::LeftButton);
    clickOnTop(QStringLiteral("creationContinueButton"));
    spinUntil([&] { return !errorOnTop().isEmpty(); }, 30s);
    EXPECT_EQ(errorOnTop(), QStringLiteral("No web browser could be opened for the single sign-on. Install a web "
                                           "browser or choose a default one, then try again."));
    // One attempt and no silent retry; the address asked for must lie on the organisation's
    // server.
    ASSERT_EQ(desktop->asked.size(), 1u);
    EXPECT_TRUE(desktop->asked[0].starts_with(organisation->baseUrl())) << desktop->asked[0];
    // A sign-on that never reached a browser gets no answer, so it must not stay pending, nor
    // leave the app in its loading state.
    EXPECT_EQ(SSO::pendingCount(), 0u);
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    EXPECT_EQ(topPage(), QStringLiteral("proVaultSsoOrMailPage"));
}

TEST_F(ProSetupPagesTest, SingleSignOnEnrolsTheVaultAndContinueOpensIt)
{
    organisation->control("POST", "bank", {{"id", 1}, {"ssoConfigs", boost::json::array{"built-in"}}});
    listen();
    navigator().push(new CreateProVaultScreen(QString::fromStdString(organisation->setupUrl())));
    clickOnTop(QStringLiteral("creationContinueButton"));
    spinUntil([&] { return topPage() == QStringLiteral("proVaultSsoOrMailPage"); });
    ASSERT_EQ(topPage(), QStringLiteral("proVaultSsoOrMailPage"));
    // Kept for the whole test: the e-mail page opens above this one, and going back must find the
    // same page with its choice.
    auto* page = qobject_cast<ProVaultSsoOrMailConfigScreen*>(navigator().top());
    EXPECT_FALSE(onTop<QPushButton>(QStringLiteral("creationContinueButton"))->isEnabled()) << "no method chosen";
    // The back button is hidden during the choice and shows only after the sign-on has succeeded,
    // as checked further down.
    EXPECT_TRUE(onTop<QPushButton>(QStringLiteral("creationBackButton"))->isHidden());

    // E-mail, then back: the choice is still e-mail.
    QTest::mouseClick(onTop(QStringLiteral("emailChoiceCard")), Qt::LeftButton);
    clickOnTop(QStringLiteral("creationContinueButton"));
    // Asserted without waiting: the organisation has already been asked, so the e-mail page must
    // open within the click.
    ASSERT_EQ(topPage(), QStringLiteral("proVaultEmailSetupPage"));
    clickOnTop(QStringLiteral("creationBackButton"));
    ASSERT_EQ(topPage(), QStringLiteral("proVaultSsoOrMailPage"));
    EXPECT_EQ(page->method(), EnrollmentMethod::email);

    QTest::mouseClick(onTop(QStringLiteral("ssoChoiceCard")), Qt::LeftButton);
    clickOnTop(QStringLiteral("creationContinueButton"));
    spinUntil([&] { return !opened.empty(); });
    // An opened browser is not a success; the state changes only when the link with the answer
    // comes back.
    EXPECT_EQ(page->state(), OpenidSuccessState::pending) << "waits for the browser";
    signInInBrowser("Ann.Sso@Demo.example");
    spinUntil([&] { return page->state() == OpenidSuccessState::success; }, 60s);
    ASSERT_EQ(page->state(), OpenidSuccessState::success);
    // Waited for separately, since the state can change before the page has redrawn its result.
    spinUntil([&] { return onTop<QLabel>(QStringLiteral("ssoResult")) != nullptr; });
    EXPECT_EQ(onTop<QLabel>(QStringLiteral("ssoResult"))->text(), QStringLiteral("Successful authentication 🎉"));
    EXPECT_NE(onTop(QStringLiteral("ssoSuccessCheck")), nullptr);
    EXPECT_FALSE(onTop<QPushButton>(QStringLiteral("creationBackButton"))->isHidden());

    ASSERT_EQ(vaultListOrchestrator().proVaults().values().size(), 1u);
    // Noted before continue, to prove that the index handed on is that of this very vault.
    const std::int64_t index = vaultListOrchestrator().proVaults().values().front()->vaultIndex();
    clickOnTop(QStringLiteral("creationContinueButton"));
    EXPECT_EQ(navigator().depth(), 1) << "every creation page closed";
    // Continue closes the pages and leaves the vault's index in this notifier; that hand-over is
    // what the test checks.
    EXPECT_EQ(initialProVaultIndexNotifier().value(), std::optional<std::int64_t>(index));
}


TEST_F(ProSetupPagesTest, AProviderRefusalIsARedTextAndContinueStartsAgain)
{
    // The provider refuses each sign-in until the setting is cleared, which happens below before
    // the second try.
    organisation->control("POST", "config", {{"openidError", "access_denied"}});
    listen();
    ProVaultSsoOrMailConfigScreen* page = openSsoChoice();
    ASSERT_NE(page, nullptr);
    startSso();
    signInInBrowser("Ann.Refused@Demo.example");
    spinUntil([&] { return !errorOnTop().isEmpty(); }, 30s);
    EXPECT_FALSE(errorOnTop().isEmpty());
    // A refusal is no state of its own: the page stays pending, and the red text alone tells the
    // user. No vault may remain from the failed run.
    EXPECT_EQ(page->state(), OpenidSuccessState::pending);
    EXPECT_TRUE(vaultListOrchestrator().proVaults().values().empty());

    organisation->control("POST", "config", {{"openidError", nullptr}});
    // Noted before the click: the list already holds the refused run's address, so only its growth
    // shows that a new run has begun.
    const std::size_t runs = opened.size();
    clickOnTop(QStringLiteral("creationContinueButton"));
    // No events are handled between the click and this check, so the text must be cleared by the
    // click itself, before the new run answers.
    EXPECT_TRUE(errorOnTop().isEmpty()) << "a new continue clears the text: " << errorOnTop().toStdString();
    spinUntil([&] { return opened.size() > runs; });
    signInInBrowser("Ann.Refused@Demo.example");
    spinUntil([&] { return page->state() == OpenidSuccessState::success; }, 60s);
    EXPECT_EQ(page->state(), OpenidSuccessState::success);
}

TEST_F(ProSetupPagesTest, EnrollingTheSameAddressAgainOpensTheExistingVault)
{
    // Stops once the e-mail is submitted, because the two runs part there: the first goes on to
    // the code page, the second straight to the existing vault.
    const auto enrolByEmail = [&] {
        navigator().push(new CreateProVaultScreen(QString::fromStdString(organisation->setupUrl())));
        clickOnTop(QStringLiteral("creationContinueButton"));
        spinUntil([&] { return topPage() == QStringLiteral("proVaultEmailSetupPage"); });
        type(QStringLiteral("proEmailField"), QStringLiteral("ann.again@demo.example"));
        clickOnTop(QStringLiteral("creationContinueButton"));
    };
    enrolByEmail();
    spinUntil([&] { return topPage() == QStringLiteral("emailConfirmationPage"); }, 60s);
    type(QStringLiteral("verificationCodeField"),
         QString::fromStdString(organisation->lastMail("ann.again@demo.example", "device_validation")));
    clickOnTop(QStringLiteral("validateCodeButton"));
    // The new vault's first password is left for later.
    spinUntil([&] { return topPage() == QStringLiteral("createMasterPasswordPage"); }, 60s);
    // Leaves the password page without setting one. The vault stays enrolled and listed, which is
    // the situation the second enrolment has to recognise.
    clickOnTop(QStringLiteral("backButton"));
    spinUntil([&] { return navigator().depth() == 1 && !loadingStateNotifier().value().isLoading; }, 30s);
    ASSERT_EQ(vaultListOrchestrator().proVaults().values().size(), 1u);
    const std::int64_t index = vaultListOrchestrator().proVaults().values().front()->vaultIndex();
    navigator().popToRoot();
    // Cleared so that the wait after the second enrolment cannot be met by an index left from the
    // first.
    setInitialProVaultIndex(std::nullopt);

    enrolByEmail();
    spinUntil([&] { return initialProVaultIndexNotifier().value().has_value(); }, 30s);
    // The second enrolment must point to the index of the first vault, and the list must still
    // hold one vault.
    EXPECT_EQ(initialProVaultIndexNotifier().value(), std::optional<std::int64_t>(index));
    EXPECT_EQ(vaultListOrchestrator().proVaults().values().size(), 1u) << "no second vault";
}

TEST_F(ProSetupPagesTest, ADeviceRevokedBeforeItsCodeEndsTheEnrolmentWithAToast)
{
    navigator().push(new CreateProVaultScreen(QString::fromStdString(organisation->setupUrl())));
    clickOnTop(QStringLiteral("creationContinueButton"));
    spinUntil([&] { return topPage() == QStringLiteral("proVaultEmailSetupPage"); });
    type(QStringLiteral("proEmailField"), QStringLiteral("ann.revoked@demo.example"));
    clickOnTop(QStringLiteral("creationContinueButton"));
    spinUntil([&] { return topPage() == QStringLiteral("emailConfirmationPage"); }, 60s);
    ASSERT_EQ(vaultListOrchestrator().proVaults().values().size(), 1u);
    const std::string deviceId = vaultListOrchestrator().proVaults().values().front()->description().deviceId();
    // The device is revoked behind the app's back: it still shows the code page and learns of it
    // only when the code is sent.
    organisation->control("POST", "revoke-device", {{"email", "ann.revoked@demo.example"}, {"deviceId", deviceId}});

    // The code is the one really mailed, so the enrolment ends because of the revocation and not
    // because of a wrong code.
    type(QStringLiteral("verificationCodeField"),
         QString::fromStdString(organisation->lastMail("ann.revoked@demo.example", "device_validation")));
    clickOnTop(QStringLiteral("validateCodeButton"));
    spinUntil([&] { return navigator().depth() == 1; }, 30s);
    EXPECT_EQ(navigator().depth(), 1);
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Your device was revoked.")});
    // Has its own wait, since the vault may leave the list after the pages have closed.
    spinUntil([] { return vaultListOrchestrator().proVaults().values().empty(); }, 30s);
    EXPECT_TRUE(vaultListOrchestrator().proVaults().values().empty()) << "the revoked vault leaves the device";
}

TEST_F(ProSetupPagesTest, AnOrganisationMovingInCirclesOrOffHttpsIsRefused)
{
    // The first move leads back to the address just asked, which would go round for ever without a
    // limit. The second leads to plain http, which is refused just as when typed.
    const std::string moves[] = {organisation->setupUrl(), "http://org.example/1"};
    for (const std::string& newUrl : moves) {
        SCOPED_TRACE(newUrl);
        organisation->control("POST", "bank", {{"id", 1}, {"newUrl", newUrl}});
        // Closes the page of the previous round, whose error text would otherwise still be on top.
        // The counter is then read again, so each round counts only its own requests.
        navigator().popToRoot();
        navigator().push(new CreateProVaultScreen(QString::fromStdString(organisation->setupUrl())));
        const std::int64_t before = organisationRequests();
        clickOnTop(QStringLiteral("creationContinueButton"));
        spinUntil([&] { return !errorOnTop().isEmpty(); }, 30s);
        EXPECT_EQ(errorOnTop(), QStringLiteral("An error occured. Are you sure this is the URL of a Tessaly PRO server?"));
        EXPECT_EQ(topPage(), QStringLiteral("createProVaultPage"));
        // One request for the typed address and at most one for each permitted move.
        EXPECT_LE(organisationRequests() - before, 1 + kMaxProServerMoves) << "the moves are bounded";
    }
}

}  // namespace
}  // namespace tessaly
