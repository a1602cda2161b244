// The choice of the kind of vault to add, against the local organisation server: the personal
// default, the professional way through the set-up URL page or the administrator's
// pre-configuration, and the unlock of the enrolled vault up to its page.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/json/array.hpp>

#include <QRadioButton>

#include "app/pages/creation/create_vault_pages.h"
#include "app/pages/pro_setup/pro_setup_pages.h"
#include "platform/files/tessaly_files.h"
#include "support/local_organisation_server.h"
#include "vault_pages_fixture.h"

namespace tessaly::testing {
namespace {

using namespace std::chrono_literals;

// The organisation server lives for the whole suite, while each test gets its own window and vault
// list work from the base fixture. What a test changes on that server therefore stays for the next
// one unless TearDown puts it back.
class VaultKindChoiceTest : public VaultPagesTest {
protected:
    static void SetUpTestSuite() { organisation = std::make_unique<LocalOrganisationServer>(); }
    static void TearDownTestSuite() { organisation.reset(); }

    void SetUp() override
    {
        // The base goes first, because the next statement talks to the server that this class
        // inherits from it.
        VaultPagesTest::SetUp();
        // The product's server knows the organisation by its set-up URL.
        server->control("POST", "config", {{"proUrls", boost::json::array{organisation->setupUrl()}}});
    }
    void TearDown() override
    {
        // Puts organisation 1 back to offering no single sign-on. The table test switches this on
        // in its last case, which would otherwise send later tests to another page.
        organisation->control("POST", "bank", {{"id", 1}, {"ssoConfigs", boost::json::array{}}, {"newUrl", nullptr}});
        auto& list = vaultListOrchestrator();
        // Vaults enrolled by a test go before the base is torn down, so the count of one
        // professional vault in the enrolment test holds whatever ran earlier.
        for (const auto& vault : list.proVaults().values()) list.removeProVault(vault->vaultIndex());
        VaultPagesTest::TearDown();
    }

    // Takes the raw text rather than an address, so that a test can also store content that is not
    // valid JSON.
    static void preconfigure(const std::string& text)
    {
        TessalyFiles::writeStringAtomically(TessalyFiles::getFile("gpo-configuration.json"), text);
    }
    // The address goes between the quotes as it is, without escaping, so it must hold no quote or
    // backslash.
    static std::string preconfiguredUrl(const std::string& url) { return R"({"proConfigUrl":")" + url + R"("})"; }

    // From the vault list, the professional kind chosen and continued.
    void chooseProfessional()
    {
        // Needs the vault list on top. The helper returns right after the press on Continue, while
        // the organisation may still be being checked, so the caller waits for the page it
        // expects.
        click(QStringLiteral("addVaultButton"));
        ASSERT_EQ(topPage(), QStringLiteral("createVaultPage"));
        QTest::mouseClick(onTop(QStringLiteral("proVaultOption")), Qt::LeftButton, {}, QPoint(4, 4));
        ASSERT_EQ(qobject_cast<CreateVaultScreen*>(navigator().top())->choice(), CreateVaultChoice::pro);
        clickOnTop(QStringLiteral("creationContinueButton"));
    }
    // Asserts nothing itself, so callers check the top page afterwards. The default of 30 seconds
    // leaves room for the exchanges with the servers; the enrolment steps ask for 60.
    void waitForTop(const QString& page, std::chrono::milliseconds deadline = 30s)
    {
        spinUntil([&] { return topPage() == page; }, deadline);
    }
    void unlockFromTheList(std::int64_t index) { click(QStringLiteral("vaultTile_%1").arg(index)); }

    // Created before the first test of the suite and released after the last; inline lets the
    // static member be defined here, inside the class.
    static inline std::unique_ptr<LocalOrganisationServer> organisation;
};

TEST_F(VaultKindChoiceTest, ThePageOpensOnThePersonalKindAndEitherCardChooses)
{
    click(QStringLiteral("addVaultButton"));
    auto* page = qobject_cast<CreateVaultScreen*>(navigator().top());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->choice(), CreateVaultChoice::personal);
    EXPECT_TRUE(onTop<QRadioButton>(QStringLiteral("personalVaultOptionRadio"))->isChecked());
    QTest::mouseClick(onTop(QStringLiteral("proVaultOption")), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(page->choice(), CreateVaultChoice::pro);
    EXPECT_FALSE(onTop<QRadioButton>(QStringLiteral("personalVaultOptionRadio"))->isChecked());
    // The way back goes through the radio button itself, while the first choice clicked the card
    // around it: both must change the page's choice.
    QTest::mouseClick(onTop<QRadioButton>(QStringLiteral("personalVaultOptionRadio")), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(page->choice(), CreateVaultChoice::personal);
    clickOnTop(QStringLiteral("creationContinueButton"));
    EXPECT_EQ(topPage(), QStringLiteral("createPersoVaultPage"));

    // Shown again, the page starts from the personal kind.
    navigator().popToRoot();
    click(QStringLiteral("addVaultButton"));
    EXPECT_EQ(qobject_cast<CreateVaultScreen*>(navigator().top())->choice(), CreateVaultChoice::personal);
}

TEST_F(VaultKindChoiceTest, ThePreconfigurationDecidesWhereTheProfessionalKindLeads)
{
    // The URL page is the fallback for every case that yields no usable organisation. A toast is
    // expected only where an address was given and its lookup failed; an absent, unreadable or
    // empty configuration passes silently. The last two rows use the same file and differ only in
    // what the organisation offers.
    const struct {
        const char* name;
        // Without a value the file does not exist at all, which is a different case from a file
        // whose content cannot be read.
        std::optional<std::string> file;
        bool offersSingleSignOn;
        const char* page;
        bool toast;
    } cases[] = {
        {"no file", std::nullopt, false, "createProVaultPage", false},
        {"unreadable file", "proConfigUrl=", false, "createProVaultPage", false},
        {"no address", R"({"proConfigUrl":null})", false, "createProVaultPage", false},
        {"unknown organisation", preconfiguredUrl(organisation->baseUrl() + "/404"), false, "createProVaultPage", true},
        {"e-mail only", preconfiguredUrl(organisation->setupUrl()), false, "proVaultEmailSetupPage", false},
        {"single sign-on", preconfiguredUrl(organisation->setupUrl()), true, "proVaultSsoOrMailPage", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ended on the choice page and may have left a toast and a file, so each
        // case starts again from the list with neither of them.
        navigator().popToRoot();
        ToastHost::current()->clearAll();
        // Removing a file that does not exist returns false instead of throwing, so the first case
        // needs no check.
        std::filesystem::remove(TessalyFiles::getFile("gpo-configuration.json"));
        if (c.file) preconfigure(*c.file);
        // Posted before Continue is pressed, since the answer of the organisation decides between
        // the e-mail page and the single sign-on page. It is sent for every case, so that no case
        // inherits the setting of the one before.
        organisation->control("POST", "bank", {{"id", 1}, {"ssoConfigs", c.offersSingleSignOn ? boost::json::array{"built-in"} : boost::json::array{}}});

        chooseProfessional();
        waitForTop(QString::fromLatin1(c.page));
        ASSERT_EQ(topPage(), QString::fromLatin1(c.page));
        // The next page can be on top before the loader has ended, so the checks of toasts and
        // focus wait for both.
        spinUntil([] { return !loadingStateNotifier().value().isLoading; });
        EXPECT_FALSE(loadingStateNotifier().value().isLoading);
        // For the unknown organisation c.toast is true, so isEmpty() must be false; for the other
        // five rows the list of toasts must be empty.
        EXPECT_EQ(toastTexts().isEmpty(), !c.toast) << toastTexts().join(QLatin1Char('|')).toStdString();
        if (auto* urlPage = qobject_cast<CreateProVaultScreen*>(navigator().top())) {
            // Holds for the unknown organisation too: the address that failed is not filled in for
            // the user.
            EXPECT_TRUE(urlPage->urlText().isEmpty());
            EXPECT_EQ(window->focusWidget(), onTop(QStringLiteral("proSetupUrlField"))) << "the address is typed at once";
        } else {
            // The name comes from the organisation server, so seeing it here shows that the lookup
            // had answered before the page was built.
            EXPECT_EQ(onTop<QLabel>(QStringLiteral("organisationName"))->text(), QStringLiteral("Tessaly Demo"));
        }
        // The vault list, the choice and the next page make 3, so a single step back returns to
        // the choice.
        EXPECT_EQ(navigator().depth(), 3) << "the choice stays under the next page";
        navigator().maybePop();
        EXPECT_EQ(topPage(), QStringLiteral("createVaultPage"));
    }
}

// An organisation server that answers, but that the product's server does not know: the user is
// told under "Verifying …" and stays on the choice.
TEST_F(VaultKindChoiceTest, APreconfiguredOrganisationTheProductDoesNotKnowIsRefused)
{
    // Entry 61 is added to the organisation server alone. SetUp gave the product's server just the
    // set-up URL of the default organisation, so this one answers but is not registered.
    organisation->control("POST", "bank", {{"id", 61}, {"publicId", "unlisted-61"}, {"name", "Unlisted"}});
    preconfigure(preconfiguredUrl(organisation->baseUrl() + "/61"));
    std::vector<std::optional<std::string>> loaderTexts;
    // The loader's text is short-lived and may be gone once the toast shows, so each change is
    // recorded as it happens. The subscription is declared after the vector and so destroyed
    // before it, as its callback writes there.
    const Subscription watch =
        loadingStateNotifier().subscribe([&] { loaderTexts.push_back(loadingStateNotifier().value().text); });
    chooseProfessional();
    spinUntil([this] { return !toastTexts().isEmpty(); });
    spinUntil([] { return !loadingStateNotifier().value().isLoading; });
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("This URL is not registered with Tessaly and is therefore not authorized.")});
    EXPECT_NE(std::find(loaderTexts.begin(), loaderTexts.end(), std::optional<std::string>("Verifying Unlisted...")),
              loaderTexts.end());
    EXPECT_EQ(topPage(), QStringLiteral("createVaultPage"));
}

TEST_F(VaultKindChoiceTest, ASecondPressWhileTheOrganisationIsCheckedOpensItOnce)
{
    preconfigure(preconfiguredUrl(organisation->setupUrl()));
    chooseProfessional();
    // Pressed again straight after the first press, before anything here waits for the check to
    // end.
    clickOnTop(QStringLiteral("creationContinueButton"));
    waitForTop(QStringLiteral("proVaultEmailSetupPage"));
    spinUntil([] { return !loadingStateNotifier().value().isLoading; });
    // A page opened by the second press could still be queued. Twenty turns of the event loop give
    // it time to appear, which would raise the depth from 3 to 4.
    for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(topPage(), QStringLiteral("proVaultEmailSetupPage"));
    EXPECT_EQ(navigator().depth(), 3);

    // Once the check ended, the page offers the choice again.
    navigator().maybePop();
    // The guard against a second press must end with the check; if it stayed on, this press would
    // do nothing and the wait would run out.
    clickOnTop(QStringLiteral("creationContinueButton"));
    waitForTop(QStringLiteral("proVaultEmailSetupPage"));
    EXPECT_EQ(topPage(), QStringLiteral("proVaultEmailSetupPage"));
}

TEST_F(VaultKindChoiceTest, AnEnrolmentByEmailEndsOnTheVaultPage)
{
    chooseProfessional();
    waitForTop(QStringLiteral("createProVaultPage"));
    ASSERT_EQ(topPage(), QStringLiteral("createProVaultPage"));
    typeOnTop(QStringLiteral("proSetupUrlField"), QString::fromStdString(organisation->setupUrl()));
    clickOnTop(QStringLiteral("creationContinueButton"));
    waitForTop(QStringLiteral("proVaultEmailSetupPage"));
    ASSERT_EQ(topPage(), QStringLiteral("proVaultEmailSetupPage"));
    typeOnTop(QStringLiteral("proEmailField"), QStringLiteral("ann.choice@demo.example"));
    clickOnTop(QStringLiteral("creationContinueButton"));
    waitForTop(QStringLiteral("emailConfirmationPage"), 60s);
    ASSERT_EQ(topPage(), QStringLiteral("emailConfirmationPage"));
    // The vault is in the list before its code was confirmed. Its index is kept, to find its tile
    // now and to recognise it once it is open.
    ASSERT_EQ(vaultListOrchestrator().proVaults().values().size(), 1u);
    const std::int64_t index = vaultListOrchestrator().proVaults().values().front()->vaultIndex();

    // Left without its code, the device still waits: unlocking the vault asks for the code again.
    navigator().popToRoot();
    unlockFromTheList(index);
    waitForTop(QStringLiteral("emailConfirmationPage"));
    ASSERT_EQ(topPage(), QStringLiteral("emailConfirmationPage"));
    spinUntil([] { return !loadingStateNotifier().value().isLoading; });
    // The mail is read only now, after the unlock asked for the code, so that a code sent for this
    // second request is the one typed.
    typeOnTop(QStringLiteral("verificationCodeField"),
              QString::fromStdString(organisation->lastMail("ann.choice@demo.example", "device_validation")));
    clickOnTop(QStringLiteral("validateCodeButton"));

    // The unlock goes on by itself to the first connection, which chooses the master password,
    // then the vault opens.
    const QString password = QStringLiteral("Choice of horse 7!");
    waitForTop(QStringLiteral("createMasterPasswordPage"), 60s);
    ASSERT_EQ(topPage(), QStringLiteral("createMasterPasswordPage"));
    // The confirmation page was replaced rather than kept below; left on the stack it would make
    // the depth 3.
    EXPECT_EQ(navigator().depth(), 2) << "the vault list, then the password page";
    typeOnTop(QStringLiteral("masterPasswordField"), password);
    typeOnTop(QStringLiteral("repeatPasswordField"), password);
    clickOnTop(QStringLiteral("masterPasswordSubmit"));
    waitForTop(QStringLiteral("vaultPage"), 60s);
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    ASSERT_TRUE(currentVault().value().has_value());
    // The same index as after the enrolment: the unlock opened the waiting vault and did not add
    // another.
    EXPECT_EQ(currentVault().value()->index, index);
}

}  // namespace
}  // namespace tessaly::testing
