// The deep-link hub in the running app: links arrive through the platform's link source and each
// kind reaches its page, dialog or toast.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "app/pages/links/app_links_hub.h"
#include "app/pages/pro_setup/pro_setup_pages.h"
#include "app/pages/pairing/transfer_code_input.h"
#include "model/exceptions/auth_exceptions.h"
#include "stories/credentials/credential_stories.h"
#include "stories/connectors/connector_stories.h"
#include "stories/contacts/contact_protocol_links.h"
#include "stories/links/tessaly_app_links.h"
#include "ui/l10n/exception_messages.h"
#include "app_links_fixture.h"
#include "vaults/setup/perso_pairing_stories.h"
#include "vaults/setup/pro_setup_story.h"

namespace tessaly {
namespace {

using testing::spinUntil;
using namespace std::chrono_literals;

using testing::AppLinksHubTest;

// Feeds link texts to the running hub and checks where each one ends: on a page, in a dialog, in a
// toast or nowhere. The hub hands its callback to the fixture's link source, and a test sends a
// link by calling laterLink, so listen() has to come first; a launch link goes through startHub()
// instead. Links that need a vault pass through the chooser before their outcome shows. Tests that
// open a vault or switch the language first clear the toasts or later put English back, since
// toasts are compared as a whole list.
TEST_F(AppLinksHubTest, EachKindOfLinkReachesItsPageOrToast)
{
    listen();
    // Contact and set-up links appear both with the app's own scheme and as a web address, and
    // both forms must end the same way. An unknown host is ignored without a page or a toast.
    const struct {
        const char* link;
        const char* page;       // the page on top afterwards ("" for the vault list)
        const char* toast;      // the only toast shown, or none
    } cases[] = {
        {"tessaly://contact-protocol?code=not-a-code", "", "Invalid format"},
        {"https://www.tessaly.com/contact-protocol?code=short", "", "Invalid format"},
        {"tessaly://device-protocol?code=abcdefgh-ABCDEFGH-12345678", "vaultPairingPage", nullptr},
        {"tessaly://pro-setup?url=https%3A%2F%2Forg.example%2F1", "createProVaultPage", nullptr},
        {"https://www.tessaly.com/pro-setup?url=https%3A%2F%2Forg.example%2F1", "createProVaultPage", nullptr},
        {"tessaly://unknown-host?code=1", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        navigator().popToRoot();
        // Runs deletions still queued by deleteLater, so that pages popped from the previous case
        // do not linger into this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ToastHost::current()->clearAll();
        // Measured after the return to the root, so any page the link opens shows up as a greater
        // depth.
        const int depth = navigator().depth();
        laterLink(c.link);
        // Each kind of outcome needs its own wait: for the page, or for the toast. Where nothing
        // should happen there is nothing to wait for, so one round of events gives a wrong page or
        // toast the chance to appear.
        if (*c.page) {
            spinUntil([&] { return topPage() == QString::fromLatin1(c.page); });
            EXPECT_EQ(topPage(), QString::fromLatin1(c.page));
        } else if (c.toast) {
            spinUntil([&] { return !toastTexts().isEmpty(); });
        } else {
            QCoreApplication::processEvents();
        }
        if (!*c.page) {
            EXPECT_EQ(navigator().depth(), depth) << "no page opened";
        }
        // Compares the full list in every case, so a page that opens together with a stray toast
        // fails as well.
        EXPECT_EQ(toastTexts(), c.toast ? QStringList{QString::fromUtf8(c.toast)} : QStringList{});
    }
    EXPECT_TRUE(reporter->reports.empty());
}

TEST_F(AppLinksHubTest, LinkPagesOpenWithTheLinkValues)
{
    listen();
    laterLink("tessaly://pro-setup?url=https%3A%2F%2Forg.example%2F1");
    spinUntil([&] { return topPage() == QStringLiteral("createProVaultPage"); });
    auto* setup = qobject_cast<CreateProVaultScreen*>(navigator().top());
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->urlText(), QStringLiteral("https://org.example/1"));

    // Sent while the set-up page is still open, so the pairing page has to come to the top over
    // it. The code keeps its letter case and its hyphens.
    laterLink("tessaly://device-protocol?code=abcdefgh-ABCDEFGH-12345678");
    spinUntil([&] { return topPage() == QStringLiteral("vaultPairingPage"); });
    auto* code = navigator().top()->findChild<PhysicalDataTransferCodeInput*>();
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->code(), QStringLiteral("abcdefgh-ABCDEFGH-12345678"));
}

TEST_F(AppLinksHubTest, TheLinkThatLaunchedTheAppIsHandledAfterTheFirstFrame)
{
    // The launch link is given before the hub starts. Right after the start the depth is still 1,
    // because the link is read later, once events are processed.
    startHub("tessaly://device-protocol?code=abcdefgh-ABCDEFGH-12345678");
    EXPECT_EQ(navigator().depth(), 1) << "nothing before the first frame";
    // Callbacks are installed in two stages: those of the connectors as soon as the hub starts,
    // those for contact links together with the reading of links. Code that raises a contact
    // outcome earlier would find no handler.
    EXPECT_FALSE(contactProtocolHooks().onBadFormat) << "installed with the reading of links";
    EXPECT_TRUE(ConnectorStories::onNotAPartnerError) << "installed at once";
    spinUntil([&] { return topPage() == QStringLiteral("vaultPairingPage"); });
    EXPECT_EQ(topPage(), QStringLiteral("vaultPairingPage"));
    // The launch link has opened its page by now, so the second stage is over and all groups of
    // callbacks are in place.
    EXPECT_TRUE(contactProtocolHooks().onBadFormat);
    EXPECT_TRUE(TotpLinkStory::callbacks().requestChooseVault);
    EXPECT_TRUE(ProSetupStory::onLinkParseSuccess);
}

TEST_F(AppLinksHubTest, AContactLinkWhoseVaultChoiceIsCancelledAddsAndShowsNothing)
{
    openNewVault(QStringLiteral("Home"));
    // Toasts raised while the vault was being opened are dropped, so the empty list at the end
    // speaks for the link alone.
    ToastHost::current()->clearAll();
    listen();
    const int depth = navigator().depth();
    laterLink("tessaly://contact-protocol?name=Ann&code=abcdefgh-ABCDEFGH-12345678");
    // Reading the message also waits for the chooser to appear, which makes it safe to look up the
    // close button next.
    EXPECT_TRUE(chooserMessage().contains(QStringLiteral("Choose the vault in which to add this contact.")));
    QTest::mouseClick(chooser()->findChild<QToolButton*>(QStringLiteral("chooserCloseButton")), Qt::LeftButton);
    spinUntil([&] { return topPage() != QStringLiteral("chooseVaultToUnlockPage"); });
    // Gives a late toast or page one more round of events before the test claims that there is
    // none.
    QCoreApplication::processEvents();
    EXPECT_EQ(navigator().depth(), depth);
    EXPECT_TRUE(toastTexts().isEmpty()) << toastTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(reporter->reports.empty());
}

// The chooser comes first even for an address that is not a partner's. After the vault is chosen,
// the import ends in a single information toast.
TEST_F(AppLinksHubTest, AConnectorLinkOfANonPartnerShowsTheInformationToastOnly)
{
    openNewVault(QStringLiteral("Home"));
    ToastHost::current()->clearAll();
    listen();
    laterLink("tessaly://protocol?url=https%3A%2F%2Fnot-a-partner.example&buttonId=b1");
    EXPECT_TRUE(chooserMessage().contains(
        QStringLiteral("Choose the vault associated with this connection / in which to import this connection.")));
    // An ASSERT, since choosing the first row is only meaningful when the one open vault, Home, is
    // the only row.
    ASSERT_EQ(chooserRows().size(), 1);
    EXPECT_EQ(chooser()->findChild<ClampedTextLabel*>(QStringLiteral("chooserRowText"))->text(), QStringLiteral("Home"));
    chooseFirstVault();
    spinUntil([&] { return !toastTexts().isEmpty(); }, 30s);
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("This url does not belongs to one of Tessaly registered partners.")});
}

TEST_F(AppLinksHubTest, AOneTimePasswordLinkWithoutMatchingAccountOpensTheCreationWithItsData)
{
    openNewVault(QStringLiteral("Home"));
    ToastHost::current()->clearAll();
    // The page opener is swapped for a recorder, which isolates what the hub passes on from the
    // creation page itself. The original is kept because the fixture does not reset this entry
    // between tests.
    const auto original = appLinkPages().openInternetAccountCreation;
    std::vector<TotpInitialData> opened;
    appLinkPages().openInternetAccountCreation = [&opened](TotpInitialData data) { opened.push_back(std::move(data)); };
    listen();
    laterLink("otpauth://totp/Example:ann@example.com?secret=JBFHX9CSUMMI2IFV&issuer=Example");
    EXPECT_TRUE(chooserMessage().contains(QStringLiteral("Choose the vault in which to add this TOTP code.")));
    chooseFirstVault();
    spinUntil([&] { return !opened.empty(); });
    // Put back before the first ASSERT in this body that could leave it early. The recorder refers
    // to a local list and must not remain installed after that list is gone.
    appLinkPages().openInternetAccountCreation = original;
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().issuer, "Example");
    EXPECT_EQ(opened.front().login, std::optional<std::string>("ann@example.com"));
    EXPECT_TRUE(toastTexts().isEmpty());
    EXPECT_TRUE(reporter->reports.empty());
}

TEST_F(AppLinksHubTest, AOneTimePasswordLinkMatchingSeveralAccountsAsksThenOffersThePicker)
{
    openNewVault(QStringLiteral("Home"));
    // Both accounts share the login and carry the issuer's name in their own, so the link matches
    // two of them and cannot pick one by itself. They are stored completely before the hub starts.
    for (const char* name : {"Example mail", "Example bank"}) {
        testing::runTask(storyAddInternetAccount(
            {.name = name, .login = "ann@example.com", .password = "pw-1", .parentID = "0_0"}));
    }
    ToastHost::current()->clearAll();
    listen();
    laterLink("otpauth://totp/Example:ann@example.com?secret=JBFHX9CSUMMI2IFV&issuer=Example");
    // From here the path is chooser, confirmation, picker, toast. Each step is waited for, because
    // it appears only after the previous one was answered.
    chooseFirstVault();
    QWidget* confirmation = waitFor(QStringLiteral("confirmationDialog"));
    ASSERT_NE(confirmation, nullptr);
    const QString message = confirmation->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text();
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("We found some existing accounts which matches some information provided in the link :\n\n")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Example mail (ann@example.com)")));
    EXPECT_TRUE(message.contains(QStringLiteral("Example bank (ann@example.com)")));
    confirmation->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();

    QWidget* picker = waitFor(QStringLiteral("internetAccountPicker"));
    ASSERT_NE(picker, nullptr);
    auto* choice = picker->findChild<QComboBox*>(QStringLiteral("accountChoice"));
    ASSERT_EQ(choice->count(), 2);
    // Selected by its text, so the test does not depend on the order in which the two accounts are
    // listed.
    choice->setCurrentIndex(choice->findText(QStringLiteral("Example bank (ann@example.com)")));
    picker->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    spinUntil([&] { return !toastTexts().isEmpty(); }, 30s);
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Account edited")});
    // The streamed details are evaluated only when the check fails, that is when there is a
    // report, so front() is not called on an empty list.
    EXPECT_TRUE(reporter->reports.empty()) << reporter->reports.front().context << ": " << reporter->reports.front().message;
}

TEST_F(AppLinksHubTest, StoryOutcomesShowTheirToastsInEnglishAndFrench)
{
    // No link is sent here; the test calls the outcome callbacks directly. It still has to wait
    // for the hub, as part of them are installed only when it begins to read links.
    listen();
    // A null French text means the outcome is still raised in French but its wording is not
    // compared. The two link errors differ in their argument: null gives the general message, a
    // known exception gives its own.
    const struct {
        std::function<void()> outcome;
        const char* english;
        const char* french;
    } cases[] = {
        {[] { ConnectorStories::onImportDataError("bad json"); }, "Cannot import data : bad json",
         "Impossible d'importer les données : bad json"},
        {[] { ConnectorStories::onAccountCreationError("refused"); }, "Cannot create account with imported data : refused",
         "Impossible de créer un compte avec les données importées : refused"},
        {[] { ConnectorStories::onAccountCreationSuccess("Mail"); }, "Account Mail imported", "Compte Mail importé"},
        {[] { ConnectorStories::onConnectError("timeout"); }, "Cannot connect: timeout", "Erreur de connexion\u00a0: timeout"},
        {[] { ConnectorStories::onLinkStoryError(nullptr); }, "An error occured.", "Une erreur est survenue"},
        {[] {
             // The exception lives only for this call and is passed by pointer, so the handler has
             // to take its message from it before returning.
             const WrongMasterPasswordException error;
             ConnectorStories::onLinkStoryError(&error);
         },
         "Wrong master password.", nullptr},
        {[] { contactProtocolHooks().onSelfInvitationError(); }, "You cannot be a trusted contact for yourself.",
         "Vous ne pouvez pas être un contact de confiance pour vous-même."},
        {[] { contactProtocolHooks().onInvitationRevokedError(); }, "This invitation has been cancelled.",
         "Cette invitation a été annulée."},
        {[] { contactProtocolHooks().onBadCodeError(); }, "Invalid code", "Code erroné"},
        {[] { TotpLinkStory::callbacks().onAccountEdited("Mail"); }, "Account edited", "Compte modifié"},
        {[] { TotpLinkStory::callbacks().onAccountUpdateError(); }, "Data update error: ",
         "Erreur de mise à jour des données\u00a0: "},
    };
    for (const char* language : {"en", "fr"}) {
        // Installed before the outcomes are raised, since the toast takes its text in the language
        // current at that moment.
        Language::install(QString::fromLatin1(language));
        for (const auto& c : cases) {
            ToastHost::current()->clearAll();
            c.outcome();
            // Wrapping both sides in QLatin1String compares the characters; comparing the plain
            // pointers would not.
            const char* expected = QLatin1String(language) == QLatin1String("fr") ? c.french : c.english;
            if (!expected) continue;
            EXPECT_EQ(toastTexts(), QStringList{QString::fromUtf8(expected)}) << language << " " << c.english;
        }
    }
    Language::install(QStringLiteral("en"));
}

// The password an import gave the partner but the vault could not store: shown with the partner's
// user identifier, copied as a secret, and the user's "Retry" or "Close" answered.
TEST_F(AppLinksHubTest, AnImportedPasswordNotStoredIsShownToCopyOrStoreAgain)
{
    listen();
    const std::string password = "Gx7-partner-password";
    // Pairs each language with a different button, so two rounds cover both translations and both
    // answers: retry gives true, close gives false.
    const struct {
        const char* language;
        const char* button;
        bool retry;
        const char* title;
        const char* messageStart;
    } cases[] = {
        {"en", "retryButton", true, "Account not saved", "The partner has already given the account u-9 this new password"},
        {"fr", "closeButton", false, "Compte non enregistré", "Le partenaire a déjà donné ce nouveau mot de passe au compte u-9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Language::install(QString::fromLatin1(c.language));
        // Held, not awaited, because the answer depends on a button that is pressed further down.
        // The dialog opens in the meantime.
        QCoro::Task<bool> asking =
            ConnectorStories::onImportedPasswordNotStored("u-9", std::make_shared<const SecretText>(std::string(password)));
        QWidget* dialog = waitFor(QStringLiteral("unstoredImportedPasswordDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text().startsWith(QString::fromUtf8(c.messageStart)));
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.title)));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("importedPassword"))->text(), QString::fromStdString(password));

        // A known text goes in first, so the wait below ends on a fresh copy. In the second round
        // the clipboard would otherwise still hold the same password from the first.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        dialog->findChild<QPushButton*>(QStringLiteral("copyPasswordButton"))->click();
        spinUntil([] { return QGuiApplication::clipboard()->text() != QStringLiteral("before"); });
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(password));
        // This format with the value secret is the hint by which KDE's clipboard manager
        // recognises a password and leaves it out of its history.
        EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")),
                  QByteArray("secret"));

        dialog->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        // The button both closes the question and settles the held task, whose value tells the
        // story whether to store the password again.
        EXPECT_EQ(testing::runTask(std::move(asking)), c.retry);
    }
    Language::install(QStringLiteral("en"));
}

// Checks the two message builders without the hub. Several accounts arrive as one ready text with
// a line each and are set between blank lines, while a single account has its name and login on
// separate labelled lines.
TEST_F(AppLinksHubTest, OneTimePasswordConfirmationsListTheMatchingAccounts)
{
    EXPECT_EQ(totpSeveralAccountsMessage(QStringLiteral("Mail (ann)\nBank (ann)")),
              QStringLiteral("We found some existing accounts which matches some information provided in the link :\n\n"
                             "Mail (ann)\nBank (ann)\n\nDo you want to add this TOTP key to an existing account?"));
    EXPECT_EQ(totpOneAccountMessage(QStringLiteral("Mail"), QStringLiteral("ann")),
              QStringLiteral("We found an existing account which matches some information provided in the link :\n\n"
                             "Account name : Mail\nLogin : ann\n\nDo you want to add this TOTP key to this account?"));
}

}  // namespace
}  // namespace tessaly
