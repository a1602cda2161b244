// What the window says about professional changes that have not reached the organisation server:
// a save while the server is out of reach, and a colleague's shared edits the server no longer
// takes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/pages/accounts/internet_account_pages.h"
#include "app/pages/vault/shared_changes_not_kept_notice.h"
#include "pro_pages_fixture.h"
#include "state/sharing/shared_changes_not_kept.h"
#include "ui/l10n/language.h"
#include "vaults/shared/pro_shared_vault_methods.h"

namespace tessaly::testing {
namespace {

// Changes that were not kept are held in state shared by the whole process, and so is the
// language. Both are reset around a test so that one test's notice or French text cannot show up
// in the next.
class KeptChangesPages : public ProPagesTest {
protected:
    void SetUp() override
    {
        ProPagesTest::SetUp();
        // The returned notices are dropped: the call is made to start from an empty list.
        takeSharedChangesNotKept();
    }
    void TearDown() override
    {
        takeSharedChangesNotKept();
        // One test below ends with French installed, so English is put back here even if that test
        // stops early.
        Language::install(QStringLiteral("en"));
        ProPagesTest::TearDown();
    }

    QString dialogText(QWidget* dialog, const char* name) const
    {
        return dialog->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
};

TEST_F(KeptChangesPages, ASaveWhileTheOrganisationServerIsDownClosesTheFormAndTheServerGetsTheAccountOnce)
{
    // The page opens before the fault is set, so the synchronisation it starts has ended while the
    // server still answers.
    openVaultPage(*alice);
    addOrganisationFault({{"action", "drop"}, {"times", 0}});
    navigator().push(new InternetAccountCreationScreen(std::nullopt, std::nullopt));
    type(waitFor<QLineEdit>(QStringLiteral("titleFieldInput")), QStringLiteral("Saved offline"));
    click(QStringLiteral("formSaveButton"));

    waitForToast(QStringLiteral("Account created"));
    spinUntil([this] { return topPage() == QStringLiteral("vaultPage"); });
    // The absence of an error toast means something only once loading has ended, as a late failure
    // could still add one.
    settle();
    EXPECT_FALSE(toastsShown.texts.contains(QStringLiteral("An error occured.")));

    clearOrganisationFaults();
    runTask(alice->launchFullSynchro(true, false), kServerDeadline);
    // A count rather than a flag: 0 means the offline account was lost, 2 that it was sent twice.
    std::size_t onServer = 0;
    for (const InternetAccountDTO& account : contentOnServer(alice->description()).internetAccountList) {
        if (account.name == "Saved offline") ++onServer;
    }
    EXPECT_EQ(onServer, 1u);
}

// The upload may have reached the server: the edit is told saved, stays shown, and the server
// has it once whatever it did with the upload.
TEST_F(KeptChangesPages, AnEditOfASharedAccountWhoseUploadGotNoAnswerIsToldSavedAndReachesTheServerOnce)
{
    // The account is created at the personal root and then turned into a shared vault of its own,
    // which is what makes its later edit go through the shared vault endpoint.
    runTask(alice->createInternetAccount("ada", "Wiki", std::nullopt, "0_0", "pw-1", std::nullopt, {}, true),
            kServerDeadline);
    runTask(setupProSharedVaultWithUniqueInternetAccount(
                alice, viewNamed(alice->unlockedState()->internetAccounts(), "Wiki")->id(), "0_0"),
            kServerDeadline);
    // The id is looked up again after sharing, because the shared vault's number is derived from
    // it further down.
    const std::string wiki = viewNamed(alice->unlockedState()->internetAccounts(), "Wiki")->id();
    openVaultPage(*alice);
    // Just the upload of shared vault data is dropped; requests to other endpoints are still
    // answered.
    addOrganisationFault({{"action", "drop"}, {"endpoint", "update-shared-vault-data"}});
    navigator().push(new InternetAccountEditionScreen(wiki));
    type(waitFor<QLineEdit>(QStringLiteral("titleFieldInput")), QStringLiteral("Team wiki"));
    click(QStringLiteral("formSaveButton"));

    const QString edited = QStringLiteral("Account edited");
    const QString failed = QStringLiteral("An error occured.");
    // Waiting for either toast makes a refused save show up as a failed expectation below rather
    // than as a wait that runs out.
    spinUntil([&] { return toastsShown.texts.contains(edited) || toastsShown.texts.contains(failed); });
    settle();
    EXPECT_TRUE(toastsShown.texts.contains(edited));
    EXPECT_FALSE(toastsShown.texts.contains(failed));
    EXPECT_TRUE(viewNamed(alice->unlockedState()->internetAccounts(), "Team wiki"));

    clearOrganisationFaults();
    runTask(alice->launchFullSynchro(true, false), kServerDeadline);
    runTask(alice->launchFullSynchro(false, false), kServerDeadline);
    std::vector<std::string> names;
    for (const InternetAccountDTO& account : onServer(proSharedVaultNumber(wiki)).internetAccountList) {
        names.push_back(account.name);
    }
    // Comparing the whole list catches a lost edit, which would leave "Wiki", as well as an
    // account sent twice, which would give two names.
    EXPECT_EQ(names, std::vector<std::string>{"Team wiki"});
    EXPECT_TRUE(viewNamed(alice->unlockedState()->internetAccounts(), "Team wiki"));
}

TEST_F(KeptChangesPages, TheWindowTellsWhichSharedChangesWereNotKeptAndWhy)
{
    // The notice is attached to the window before Bob synchronises, so it is in place when the
    // refused edit is reported.
    installSharedChangesNotKeptNotice(window.get());
    const std::int64_t team = sharedWithBobAsEditor("Team", "Wiki");
    // Bob does not synchronise between this edit and the loss of his editor level, so the change
    // is still unsent when his next synchronisation finds him a reader.
    bob->editInternetAccountName(viewNamed(bob->unlockedState()->internetAccounts(), "Wiki")->id(), "Wiki (Bob)");
    runTask(updateRecipientsRightsOnProSharedVault(alice, {recipientIdOf(team, *bob)}, team, AccessLevel::ReaderAccess),
            kServerDeadline);
    runTask(bob->launchFullSynchro(false, false), kServerDeadline);

    QWidget* dialog = waitFor(QStringLiteral("informationDialog"));
    EXPECT_EQ(dialogText(dialog, "dialogTitle"), QStringLiteral("Changes not kept"));
    // The message uses the account's name from before the edit, "Wiki", not the "Wiki (Bob)" that
    // was not kept.
    EXPECT_EQ(
        dialogText(dialog, "dialogMessage"),
        QStringLiteral("Your access to the shared folder \"Team\" changed. Your unsent changes to \"Wiki\" were not "
                       "kept."));
    click(dialog->findChild<QPushButton*>(QStringLiteral("okButton")));
    spinUntil([this] { return window->findChild<QWidget*>(QStringLiteral("informationDialog")) == nullptr; });
    // Closing the dialog also empties the pending list, so the same notice is not left waiting to
    // be shown again.
    EXPECT_TRUE(sharedChangesNotKept().value().empty());
}

TEST_F(KeptChangesPages, TheNoticeSaysWhyAndWhichElementsInEnglishAndFrench)
{
    using Reason = SharedChangesNotKeptReason;
    struct Case {
        std::vector<SharedChangesNotKept> notices;
        QString english;
        QString french;
    };
    // The first case names its two elements, the second has none and drops that part of the
    // sentence, and the third joins two notices with a blank line. There the vault's own name,
    // "-", is replaced by its element's. The number in fourth place (3, 1, 2, 1) appears in no
    // message.
    const Case cases[] = {
        {{{"Team", false, {"Wiki", "Door"}, 3, Reason::accessChanged}},
         QStringLiteral(
             "Your access to the shared folder \"Team\" changed. Your unsent changes to \"Wiki\", \"Door\" were "
             "not kept."),
         QStringLiteral(
             "Votre accès au dossier partagé \"Team\" a changé. Vos modifications non envoyées sur \"Wiki\", "
             "\"Door\" n'ont pas été conservées.")},
        {{{"Team", false, {}, 1, Reason::accessRemoved}},
         QStringLiteral("You no longer have access to the shared folder \"Team\". Your unsent changes were not kept."),
         QStringLiteral(
             "Vous n'avez plus accès au dossier partagé \"Team\". Vos modifications non envoyées n'ont pas été "
             "conservées.")},
        // A shared vault of one element is named after it.
        {{{"-", true, {"Wiki"}, 2, Reason::accessChanged}, {"-", true, {"Door"}, 1, Reason::accessRemoved}},
         QStringLiteral("Your access to the shared element \"Wiki\" changed. Your unsent changes were not kept.\n\n"
                        "You no longer have access to the shared element \"Door\". Your unsent changes were not kept."),
         QStringLiteral(
             "Votre accès à l'élément partagé \"Wiki\" a changé. Vos modifications non envoyées n'ont pas été "
             "conservées.\n\nVous n'avez plus accès à l'élément partagé \"Door\". Vos modifications non "
             "envoyées n'ont pas été conservées.")},
    };
    // The text is built in the language installed at the time of the call, so the same notices are
    // turned into a message twice, once after each switch.
    for (const Case& c : cases) {
        Language::install(QStringLiteral("en"));
        EXPECT_EQ(sharedChangesNotKeptMessage(c.notices), c.english);
        Language::install(QStringLiteral("fr"));
        EXPECT_EQ(sharedChangesNotKeptMessage(c.notices), c.french);
    }
    // This relies on the loop's last pass having left French installed.
    EXPECT_EQ(sharedChangesNotKeptTitle(), QStringLiteral("Modifications non conservées"));
}

}  // namespace
}  // namespace tessaly::testing
