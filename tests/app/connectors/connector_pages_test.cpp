// The connector account pages against a scripted partner, the local personal server and the real
// stories: the title asked for an import, an account opened at a partner, an account edited and
// the tile's sign-in.
#include <gmock/gmock.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "../vault_pages_fixture.h"
#include "app/pages/connectors/connector_account_pages.h"
#include "app/pages/links/app_links_hub.h"
#include "app/pages/vault/credentials/credential_routes.h"
#include "platform/http/proxied_request.h"
#include "state/credentials/element_lists.h"
#include "state/credentials/search_state.h"
#include "stories/connectors/connector_vault.h"
#include "tests/stories/connectors/partner_site.h"
#include "ui/l10n/language.h"
#include <QPlainTextEdit>

#include "ui/widgets/tiles/clickable_area.h"
#include "ui/widgets/tiles/tile_card.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Leaving the last argument out declares a field without saying whether it is mandatory. The
// creation test expects such a field to be accepted empty.
ButtonFieldDeclaration declared(RequestableField type, const char* key, std::optional<bool> mandatory = std::nullopt)
{
    return ButtonFieldDeclaration{type, key, mandatory};
}

// Each test gets a freshly created vault and a partner that accepts both signing in and account
// creation. A test that needs a refusal calls answer again for that route before it acts.
class ConnectorPagesTest : public VaultPagesTest {
protected:
    void SetUp() override
    {
        VaultPagesTest::SetUp();
        // Qt gives keyboard focus to widgets of the active window, and some of these tests set the
        // focus and press Enter.
        QApplication::setActiveWindow(window.get());
        openNewVault(QStringLiteral("Home"));
        waitIdle();
        ASSERT_EQ(topPage(), QStringLiteral("vaultPage"));
        // The personal server has to know the partner before a page contacts it. The partner's
        // address comes from the running object, so it is handed over here and not written in a
        // configuration.
        const Uri uri = Uri::parse(server->baseUrl() + "/__test__/config").value();
        const auto response = runTask(ProxiedRequest::postForJSON(
            uri, boost::json::object{{"partnerUrls", boost::json::array{boost::json::string(partner.url())}}}));
        ASSERT_EQ(response.statusCode, 200) << response.body;
        // The token "tok-1" and the user id "u-new" are looked for later in the address opened in
        // the browser and in the stored account.
        partner.answer("connect", 200, R"({"connectionToken":"tok-1","redirectionUri":"https://partner.example/in"})");
        partner.answer("create-account", 200, R"({"userId":"u-new"})");
    }

    void TearDown() override
    {
        // A created account leaves the credential search on its title.
        setSearch(std::string());
        VaultPagesTest::TearDown();
    }

    std::vector<std::shared_ptr<const ConnectorAccountState>> accounts() const
    {
        const auto& list = connectorAccountListState().value();
        // The state holds no list until one is loaded. That case is given as an empty list, so
        // tests can ask for the size directly.
        return list ? *list : std::vector<std::shared_ptr<const ConnectorAccountState>>{};
    }

    // Turns the shared fields into one JSON text. Entries and keys keep their order, so comparing
    // with a literal also shows that an edit moved nothing.
    static std::string dataText(const ConnectorAccountState& account)
    {
        boost::json::array data;
        for (const auto& entry : account.accountData()) data.push_back(entry);
        return boost::json::serialize(data);
    }

    // Stores an account directly in the vault, without the creation page or the partner's
    // "create-account" route. Tests can therefore expect an empty list of partner calls
    // afterwards. It is meant for a vault without accounts, as it ends by requiring exactly one.
    void addAccount(std::vector<boost::json::object> data, const char* note = nullptr)
    {
        runTask(requireCurrentConnectorVault()->createConnectorAccount(std::move(data), "u-1", "Shop", "pw-1", partner.url()));
        if (note) {
            // The note is not part of the creation, so it is added as an edit, followed by a full
            // synchronisation. The wait ends when the account in the list shows it, which the edit
            // page relies on.
            requireCurrentConnectorVault()->editConnectorAccountNote(accounts().at(0)->id(), std::string(note));
            runTask(requireCurrentConnectorVault()->launchFullSynchro());
            spinUntil([&] { return accounts().at(0)->note() == std::optional<std::string>(note); });
        }
        ASSERT_EQ(accounts().size(), 1u);
    }

    // Reads the top page only, so the page must still be open and must have a field of that name.
    QString fieldError(const QString& name) const
    {
        return navigator().top()->findChild<FreezeSafeTextFormField*>(name)->errorText();
    }

    Partner partner;
    // Catches the addresses that would go to the system browser, so a sign-in can be checked from
    // its address.
    BrowserCatcher browser;
};

// --- the title of an imported account ---------------------------------------------------------

TEST_F(ConnectorPagesTest, TheTitleDialogRefusesAnEmptyTitleThenGivesTheTypedOne)
{
    // The outer optional tells whether the dialog has answered, the inner one what it answered.
    // Empty means still open, a value holding nothing means cancelled, and a value holding a text
    // is the title.
    std::optional<std::optional<std::string>> answer;
    // The pointer is passed as a parameter and not captured: parameters are copied into the
    // coroutine, while captures would die with this temporary lambda at its first suspension. The
    // task is not awaited here, so the test can work the dialog while the question is pending.
    [](std::optional<std::optional<std::string>>* answer) -> QCoro::Task<> {
        auto asking = appLinkPages().askConnectorAccountTitle(std::string("shop.example"));
        *answer = co_await std::move(asking);
    }(&answer);
    auto* dialog = waitFor<QDialog>(QStringLiteral("connectorAccountTitleDialog"));
    ASSERT_NE(dialog, nullptr);
    auto* field = dialog->findChild<FreezeSafeTextFormField*>(QStringLiteral("connectorTitleField"));
    EXPECT_EQ(field->text(), QStringLiteral("shop.example")) << "the partner's host is proposed";

    type(QStringLiteral("connectorTitleFieldInput"), QString());
    click(QStringLiteral("saveButton"));
    // Lets anything queued by the click run, so a dialog that wrongly accepted the empty title
    // would have answered by now.
    QCoreApplication::processEvents();
    EXPECT_EQ(field->errorText(), QStringLiteral("This field is required"));
    EXPECT_FALSE(answer.has_value()) << "an empty title keeps the dialog";
    EXPECT_TRUE(dialog->isVisible());

    type(QStringLiteral("connectorTitleFieldInput"), QStringLiteral("My shop"));
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    spinUntil([&] { return answer.has_value(); });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::optional<std::string>("My shop")) << "Enter saves";
}

TEST_F(ConnectorPagesTest, TheTitleDialogCancelledGivesNothing)
{
    std::optional<std::optional<std::string>> answer;
    [](std::optional<std::optional<std::string>>* answer) -> QCoro::Task<> {
        // No title is proposed this time, so the field starts empty.
        auto asking = appLinkPages().askConnectorAccountTitle(std::nullopt);
        *answer = co_await std::move(asking);
    }(&answer);
    auto* dialog = waitFor<QDialog>(QStringLiteral("connectorAccountTitleDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->findChild<FreezeSafeTextFormField*>(QStringLiteral("connectorTitleField"))->text().isEmpty());
    click(QStringLiteral("cancelButton"));
    spinUntil([&] { return answer.has_value(); });
    ASSERT_TRUE(answer.has_value());
    // The outer optional was checked just above, so this compares the inner one: an answer came,
    // and it holds no title.
    EXPECT_EQ(*answer, std::nullopt);
}

// --- opening an account at a partner ------------------------------------------------------------

TEST_F(ConnectorPagesTest, TheCreationPageSendsTheRequestedFieldsStoresTheAccountAndSignsIn)
{
    // The fields are numbered in the order declared here: 0 is the e-mail, 1 the first name and 2
    // the consent. The title is a field of its own outside this numbering.
    appLinkPages().openConnectorAccountCreation(
        partner.url(), "b1",
        {declared(RequestableField::email, "mail", true), declared(RequestableField::firstname, "First name"),
         declared(RequestableField::newsletterConsent, "news")});
    ASSERT_EQ(topPage(), QStringLiteral("createConnectorAccountPage"));
    EXPECT_THAT(waitFor<QLabel>(QStringLiteral("connectorIntro"))->text().toStdString(),
                ::testing::HasSubstr("Create new account for\n" + partner.url()));
    // The scheme and the port of the address are left out of the proposed title.
    EXPECT_EQ(navigator().top()->findChild<FreezeSafeTextFormField*>(QStringLiteral("connectorTitleField"))->text(),
              QStringLiteral("127.0.0.1"))
        << "the partner's host";
    EXPECT_TRUE(navigator().top()->findChild<FreezeSafeTextFormField*>(QStringLiteral("connectorField_0"))->text().isEmpty())
        << "a personal vault proposes no e-mail";
    auto* consent = navigator().top()->findChild<QCheckBox*>(QStringLiteral("connectorField_2"));
    ASSERT_NE(consent, nullptr);
    EXPECT_FALSE(consent->isChecked());

    // The mandatory e-mail is missing; the optional first name may stay empty.
    click(QStringLiteral("connectorCreateButton"));
    waitIdle();
    EXPECT_EQ(fieldError(QStringLiteral("connectorField_0")), QStringLiteral("This field is required"));
    EXPECT_TRUE(fieldError(QStringLiteral("connectorField_1")).isEmpty());
    // An empty route list shows that validation comes before any call to the partner, the one for
    // the connection token included.
    EXPECT_THAT(partner.routes(), IsEmpty());

    typeOnTop(QStringLiteral("connectorField_0Input"), QStringLiteral("ann@mail.example"));
    consent->click();
    click(QStringLiteral("connectorCreateButton"));
    waitIdle();
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });

    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Account created")));
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    // Three shapes in one request: the e-mail is wrapped in an object with an address, the first
    // name left blank is still sent as an empty text, and the ticked box becomes the text "true",
    // not a JSON boolean.
    EXPECT_EQ(boost::json::serialize(partner.body("create-account").at("data")),
              R"([{"type":"email","key":"mail","value":{"address":"ann@mail.example"}},)"
              R"({"type":"firstname","key":"First name","value":""},{"type":"newsletterConsent","key":"news","value":"true"}])");
    ASSERT_EQ(accounts().size(), 1u);
    EXPECT_EQ(accounts()[0]->name(), "127.0.0.1");
    // The login is the user id the partner answered with, not the e-mail that was typed.
    EXPECT_EQ(accounts()[0]->login(), "u-new");
    EXPECT_EQ(accounts()[0]->url(), partner.url());
    // Creating the account signs in straight away: one address is opened, made of the new user id
    // and the token from the "connect" answer.
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_THAT(browser.opened[0], ::testing::HasSubstr("userId=u-new"));
    EXPECT_THAT(browser.opened[0], ::testing::HasSubstr("connectionToken=tok-1"));
}

TEST_F(ConnectorPagesTest, AnAddressThatDoesNotParseLeavesTheTitleEmptyAndSendsNothing)
{
    // The bracket opens an IPv6 host that is not closed, so no host can be read from the address.
    // The title then has no proposal, and being required it stops the sending.
    appLinkPages().openConnectorAccountCreation("http://[not an address", "b1", {declared(RequestableField::lastname, "Name")});
    ASSERT_EQ(topPage(), QStringLiteral("createConnectorAccountPage"));
    EXPECT_TRUE(navigator().top()->findChild<FreezeSafeTextFormField*>(QStringLiteral("connectorTitleField"))->text().isEmpty());
    // Enter in the last requested field sends.
    auto* last = navigator().top()->findChild<QLineEdit*>(QStringLiteral("connectorField_0Input"));
    // The key press goes to the last requested field, with no click on the create button in this
    // test.
    last->setFocus();
    QTest::keyClick(last, Qt::Key_Return);
    waitIdle();
    EXPECT_EQ(fieldError(QStringLiteral("connectorTitleField")), QStringLiteral("This field is required"));
    EXPECT_EQ(topPage(), QStringLiteral("createConnectorAccountPage"));
    EXPECT_THAT(partner.routes(), IsEmpty());
    EXPECT_TRUE(accounts().empty());
}

TEST_F(ConnectorPagesTest, ARefusedCreationShowsTheFixedErrorAndKeepsThePageWithItsChoices)
{
    // Replaces the accepting answer from SetUp. The message "closed" is there to show that the
    // page does not repeat it.
    partner.answer("create-account", 403, R"({"message":"closed"})");
    appLinkPages().openConnectorAccountCreation(partner.url(), "b1",
                                                {declared(RequestableField::phoneNumber, "tel", true),
                                                 declared(RequestableField::newsletterConsent, "news")});
    typeOnTop(QStringLiteral("connectorField_0Input"), QStringLiteral("0600000000"));
    navigator().top()->findChild<QCheckBox*>(QStringLiteral("connectorField_1"))->click();
    click(QStringLiteral("connectorCreateButton"));
    waitIdle();
    // The list is searched for an entry equal to the whole text, so nothing may follow the colon.
    // A refused edit differs here, as its toast does carry a message.
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Account creation error: ")); });
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Account creation error: ")));
    EXPECT_EQ(topPage(), QStringLiteral("createConnectorAccountPage"));
    // The box and the phone number are still filled in, so the user can try again without typing
    // them anew.
    EXPECT_TRUE(navigator().top()->findChild<QCheckBox*>(QStringLiteral("connectorField_1"))->isChecked());
    EXPECT_EQ(navigator().top()->findChild<QLineEdit*>(QStringLiteral("connectorField_0Input"))->text(), QStringLiteral("0600000000"));
    EXPECT_TRUE(accounts().empty());
}

// --- editing an account -------------------------------------------------------------------------

class ConnectorEditPageTest : public ConnectorPagesTest {
protected:
    // Starts from one account with five shared fields of which a single one is an e-mail, the
    // second in the list. The edit page is opened by emitting the same signal as the menus, so its
    // connection is covered as well.
    void SetUp() override
    {
        ConnectorPagesTest::SetUp();
        addAccount({boost::json::object{{"type", "firstname"}, {"key", "fn"}, {"value", "Ann"}},
                    boost::json::object{{"type", "email"}, {"key", "mail"}, {"value", {{"address", "old@mail.example"}}}},
                    boost::json::object{{"type", "phoneNumber"}, {"key", "tel"}, {"value", "0600000000"}},
                    boost::json::object{{"type", "iban"}, {"key", "bank"}, {"value", "FR7630006000011234567890189"}},
                    boost::json::object{{"type", "newsletterConsent"}, {"key", "news"}, {"value", "true"}}},
                   "Old note");
        // As the credential menus' "edit" entry does.
        emit CredentialRoutes::instance().editionRequested(accounts().at(0));
        ASSERT_EQ(topPage(), QStringLiteral("editConnectorAccountPage"));
    }

    // Returns once the application is idle, whether or not the save was accepted. Tests that
    // expect the page to close wait for that themselves.
    void save()
    {
        click(QStringLiteral("connectorSaveButton"));
        waitIdle();
    }
};

TEST_F(ConnectorEditPageTest, ShowsTheTitleTheEmailFieldsOnlyAndTheNote)
{
    QWidget* page = navigator().top();
    EXPECT_EQ(page->findChild<FreezeSafeTextFormField*>(QStringLiteral("connectorTitleField"))->text(), QStringLiteral("Shop"));
    // The numbering counts e-mail entries and not all shared fields: the e-mail is second in the
    // account's data but has number 0 here.
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("connectorEmailField_0Input"))->text(), QStringLiteral("old@mail.example"));
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("connectorEmailField_1Input")), nullptr) << "one e-mail entry";
    // The two are the title and the e-mail. The note is a plain text editor of another class, so
    // it is not counted.
    EXPECT_EQ(page->findChildren<FreezeSafeTextFormField*>().size(), 2) << "other shared fields are not shown";
    EXPECT_EQ(page->findChild<QPlainTextEdit*>(QStringLiteral("noteField"))->toPlainText(), QStringLiteral("Old note"));
}

TEST_F(ConnectorEditPageTest, ANewAddressGoesToThePartnerAndKeepsTheOtherSharedFields)
{
    // The text before the edit is kept because the account in the list can change later than the
    // page closes. The test waits until the text differs before it compares.
    const std::string before = dataText(*accounts()[0]);
    typeOnTop(QStringLiteral("connectorEmailField_0Input"), QStringLiteral("new@mail.example"));
    save();
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });

    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Account edited")));
    EXPECT_FALSE(toastTexts().contains(QStringLiteral("Code edited")));
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    EXPECT_EQ(boost::json::serialize(partner.body("update-data").at("data")),
              R"([{"type":"email","key":"mail","value":{"address":"new@mail.example"}}])")
        << "the partner gets the e-mail entries only";
    spinUntil([&] { return dataText(*accounts()[0]) != before; });
    // The new address is merged back at its old place, second of five, and the four fields the
    // partner was not sent keep their values.
    EXPECT_EQ(dataText(*accounts()[0]),
              R"([{"type":"firstname","key":"fn","value":"Ann"},)"
              R"({"type":"email","key":"mail","value":{"address":"new@mail.example"}},)"
              R"({"type":"phoneNumber","key":"tel","value":"0600000000"},)"
              R"({"type":"iban","key":"bank","value":"FR7630006000011234567890189"},)"
              R"({"type":"newsletterConsent","key":"news","value":"true"}])");
}

TEST_F(ConnectorEditPageTest, SavingWithoutChangeCallsNobodyAndClosesThePage)
{
    save();
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    // An unchanged e-mail is not sent again, and there is no toast because nothing was edited.
    EXPECT_THAT(partner.routes(), IsEmpty());
    EXPECT_FALSE(toastTexts().contains(QStringLiteral("Account edited")));
}

TEST_F(ConnectorEditPageTest, TitleAndNoteChangesStayInTheVault)
{
    typeOnTop(QStringLiteral("connectorTitleFieldInput"), QStringLiteral("Big shop"));
    auto* note = navigator().top()->findChild<QPlainTextEdit*>(QStringLiteral("noteField"));
    note->setPlainText(QStringLiteral("New note"));
    save();
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    EXPECT_THAT(partner.routes(), IsEmpty()) << "neither is the partner's business";
    // The page can close before the account list shows the new title, so the title is waited for
    // and the note read after it.
    spinUntil([&] { return accounts()[0]->name() == "Big shop"; });
    EXPECT_EQ(accounts()[0]->name(), "Big shop");
    EXPECT_EQ(accounts()[0]->note(), std::optional<std::string>("New note"));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Account edited")));
}

TEST_F(ConnectorEditPageTest, AddressesAreCheckedBeforeAnythingIsSent)
{
    struct Case {
        QString typed;
        QString error;
    };
    // One case for each way to fail: nothing typed, nothing after the at sign, and no at sign. A
    // refused save leaves the page open, so each round types over the text of the one before.
    for (const Case& c : {Case{QString(), QStringLiteral("This field is required")},
                          Case{QStringLiteral("ann@"), QStringLiteral("Invalid format")},
                          Case{QStringLiteral("ann mail.example"), QStringLiteral("Invalid format")}}) {
        typeOnTop(QStringLiteral("connectorEmailField_0Input"), c.typed);
        save();
        EXPECT_EQ(fieldError(QStringLiteral("connectorEmailField_0")), c.error) << c.typed.toStdString();
        EXPECT_EQ(topPage(), QStringLiteral("editConnectorAccountPage"));
    }
    // Checked once after the three saves, so a call made by any of them would show up here.
    EXPECT_THAT(partner.routes(), IsEmpty());
}

TEST_F(ConnectorEditPageTest, APartnerRefusalShowsItsMessageAndKeepsThePage)
{
    // Without this answer the page would be expected to close, as the address is valid and differs
    // from the stored one.
    partner.answer("update-data", 403, R"({"message":"Address taken"})");
    typeOnTop(QStringLiteral("connectorEmailField_0Input"), QStringLiteral("new@mail.example"));
    save();
    spinUntil([&] {
        for (const QString& text : toastTexts())
            if (text.startsWith(QStringLiteral("Data update error: "))) return true;
        return false;
    });
    // Keeps the toasts that contain the prefix, so other toasts do not disturb the count of one.
    QStringList errors = toastTexts().filter(QStringLiteral("Data update error: "));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_NE(errors[0], QStringLiteral("Data update error: ")) << "the refusal's message follows";
    EXPECT_EQ(topPage(), QStringLiteral("editConnectorAccountPage"));
    // The address in the vault changes only with the partner's agreement, so the old one is still
    // there after the refusal.
    EXPECT_THAT(dataText(*accounts()[0]), ::testing::HasSubstr("old@mail.example"));
}

TEST_F(ConnectorEditPageTest, TheEditionToastSpeaksOfTheAccountInBothLanguages)
{
    // The language is changed before the save because the toast is worded at that moment. English
    // comes back before the checks, so a failed one does not leave French to the next test.
    Language::install(QStringLiteral("fr"));
    typeOnTop(QStringLiteral("connectorTitleFieldInput"), QStringLiteral("Boutique"));
    save();
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    Language::install(QStringLiteral("en"));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Compte modifi\u00e9"))) << toastTexts().join(u'|').toStdString();
    // A toast speaking of a code and not of an account would contain this word.
    EXPECT_TRUE(toastTexts().filter(QStringLiteral("Code")).isEmpty());
}

// --- the tile -----------------------------------------------------------------------------------

TEST_F(ConnectorPagesTest, TheTileShowsTheAddressAndSignsInAtThePartner)
{
    addAccount({boost::json::object{{"type", "email"}, {"key", "mail"}, {"value", {{"address", "a@mail.example"}}}}});
    // The content is made without a parent, so the test owns it and the pointer deletes it at the
    // end.
    std::unique_ptr<QWidget> content(credentialDialogHooks().expandedTileContent(accounts()[0], false));
    content->show();
    ASSERT_EQ(content->objectName(), QStringLiteral("connectorAccountTile"));
    EXPECT_EQ(content->findChild<TileCard*>()->titleLabel()->text(), QStringLiteral("Url"));
    EXPECT_EQ(content->findChild<ElidedLabel*>(QStringLiteral("connectorUrlText"))->fullText(), QString::fromStdString(partner.url()));

    Language::install(QStringLiteral("fr"));
    std::unique_ptr<QWidget> french(credentialDialogHooks().expandedTileContent(accounts()[0], false));
    Language::install(QStringLiteral("en"));
    // The title is read after English is back and is still the French one, as the tile took its
    // text when it was built. The two titles differ only in capitals, "Url" and "URL".
    EXPECT_EQ(french->findChild<TileCard*>()->titleLabel()->text(), QStringLiteral("URL"));

    QTest::mouseClick(content->findChild<QToolButton*>(QStringLiteral("connectButton")), Qt::LeftButton);
    spinUntil([&] { return !browser.opened.empty(); });
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_THAT(browser.opened[0], ::testing::HasSubstr("userId=u-1"));
    // One call is enough to sign in to a stored account. The id "u-1" is the one addAccount
    // stored.
    EXPECT_THAT(partner.routes(), ElementsAre("connect"));

    partner.answer("connect", 500, R"({})");
    // The card around the address signs in like the button does, so the failure is tried through
    // this second way in.
    QTest::mouseClick(content->findChild<ClickableArea*>(QStringLiteral("connectorUrlCard")), Qt::LeftButton, {}, QPoint(10, 10));
    spinUntil([&] { return !toastTexts().filter(QStringLiteral("Cannot connect: ")).isEmpty(); });
    ASSERT_EQ(toastTexts().filter(QStringLiteral("Cannot connect: ")).size(), 1);
    // The partner's failure in the user's words, not as the exception's own text.
    EXPECT_EQ(toastTexts().filter(QStringLiteral("Cannot connect: ")).front(),
              QStringLiteral("Cannot connect: The server encountered an internal error."));
    // Still the address from the first sign-in: the failed attempt opened nothing.
    EXPECT_EQ(browser.opened.size(), 1u);
}

}  // namespace
}  // namespace tessaly::testing
