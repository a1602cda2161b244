// A professional vault whose organisation lets no offline copy keep its changes, locked and quit
// from the app's window while the organisation server is out of reach.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app/pages/vault/unsent_changes_dialogs.h"
#include "app/pages/vault/vault_page.h"
#include "model/events/all_events.h"
#include "model/exceptions/auth_exceptions.h"
#include "platform/async/attempt.h"
#include "platform/settings/unsent_changes_lost_persistor.h"
#include "pro_pages_fixture.h"
#include "pro_vault_test_access.h"
#include "state/app/sync_state.h"
#include "state/text/lower_case.h"
#include "state/vaults/current_vault.h"
#include "ui/l10n/language.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly::testing {
namespace {

constexpr char16_t kHeading[] = u"!!!\u00a0OFFLINE MODE\u00a0!!!";
constexpr char16_t kFrenchHeading[] = u"!!!\u00a0MODE HORS-LIGNE\u00a0!!!";
constexpr const char* kConsequence =
    "Your changes will NOT be saved if you lock your vault or quit the app before syncing.";

class UnsentChangesPagesTest : public ProPagesTest {
protected:
    void SetUp() override
    {
        ProPagesTest::SetUp();
        allowOffline(false);
        // The vault learns the organisation's rule with its next exchange.
        runTask(alice->launchFullSynchro(false, false), std::chrono::seconds(30));
        installUnsentChangesQuestions(window.get());
        // The page synchronises once it shows; the lock waits for that to end.
        openVaultPage(*alice);
        EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    }
    void TearDown() override
    {
        Language::install(QStringLiteral("en"));
        allowOffline(true);
        ProPagesTest::TearDown();
    }

    void allowOffline(bool allowed) const
    {
        organisation->control("POST", "bank", {{"id", 1}, {"allowedOffline", allowed}});
    }
    // A folder made while the organisation server is out of reach; it stays out of reach.
    void writeWhileServerIsDown()
    {
        addOrganisationFault({{"action", "drop"}, {"times", 0}});
        alice->addEvent(FolderCreationEvent(ProVaultOrchestratorTestAccess::content(*alice).nextElementID(),
                                            "Written offline", "0_0"));
        ASSERT_TRUE(alice->unsentEventsLostAtLock());
    }
    // The question on screen: its title, message and confirm label.
    QStringList question()
    {
        QWidget* dialog = waitFor(QStringLiteral("confirmationDialog"));
        return {dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
                dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
                dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text()};
    }
    bool noticeLeft() { return runTask(UnsentChangesLostPersistor::lost(alice->vaultIndex())); }
    // A new window, as the app has after it started again.
    void restartApp()
    {
        window = std::make_unique<MainWindow>();
        window->show();
        ASSERT_TRUE(runTask(runStartup(window.get(), shellOnlyStartup())));
        installUnsentChangesQuestions(window.get());
    }
};

TEST_F(UnsentChangesPagesTest, TheLockButtonAsksAndCancellingKeepsTheVaultOpen)
{
    writeWhileServerIsDown();
    click(QStringLiteral("lockVaultButton"));
    EXPECT_EQ(question(), (QStringList{QString::fromUtf16(kHeading), QString::fromLatin1(kConsequence),
                                       QStringLiteral("LOCK")}));
    answerConfirmation(false);
    settle();
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    EXPECT_TRUE(alice->isUnlocked());
    EXPECT_TRUE(alice->hasUnsentEvents());

    // Locking loses the changes for good: Enter, as the question opens, keeps the vault open.
    click(QStringLiteral("lockVaultButton"));
    pressEnterIn(waitFor(QStringLiteral("confirmationDialog")));
    spinUntil([&] { return window->findChild<QWidget*>(QStringLiteral("confirmationDialog")) == nullptr; });
    settle();
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    EXPECT_TRUE(alice->isUnlocked());
    EXPECT_TRUE(alice->hasUnsentEvents());

    click(QStringLiteral("lockVaultButton"));
    answerConfirmation(true);
    spinUntil([this] { return !alice->isUnlocked(); }, std::chrono::seconds(30));
    spinUntil([this] { return topPage() == QStringLiteral("vaultListPage"); });
    EXPECT_FALSE(currentVault().value().has_value());
    EXPECT_FALSE(noticeLeft()) << "the user was asked";
}

TEST_F(UnsentChangesPagesTest, QuitAsksInTheUsersLanguageAndCancellingKeepsTheAppRunning)
{
    writeWhileServerIsDown();
    bool closed = false;
    QObject::connect(window.get(), &MainWindow::closed, [&closed] { closed = true; });
    Language::install(QStringLiteral("fr"));
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(question(),
              (QStringList{QString::fromUtf16(kFrenchHeading),
                           QStringLiteral("Vos changements ne seront PAS enregistrés si vous verrouillez votre coffre ou "
                                          "si vous quittez l'application avant de les avoir synchronisés."),
                           QStringLiteral("QUITTER")}));
    answerConfirmation(false);
    settle();
    EXPECT_FALSE(closed);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(alice->isUnlocked());

    // The tray menu's "Quit" asks the same; this time the user goes.
    window->quit();
    answerConfirmation(true);
    spinUntil([&closed] { return closed; });
}

TEST_F(UnsentChangesPagesTest, WithTheChangesSentQuitAsksNothing)
{
    writeWhileServerIsDown();
    clearOrganisationFaults();
    bool closed = false;
    QObject::connect(window.get(), &MainWindow::closed, [&closed] { closed = true; });
    window->quit();
    spinUntil([&closed] { return closed; }, std::chrono::seconds(30));
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("confirmationDialog")), nullptr);
    EXPECT_FALSE(alice->hasUnsentEvents());
}

TEST_F(UnsentChangesPagesTest, AfterALockNobodyWasAskedAboutTheNextStartSaysWhatWasLost)
{
    writeWhileServerIsDown();
    // As the auto-lock and the session's lock do.
    runTask(alice->lock(nullptr), std::chrono::seconds(30));
    ASSERT_TRUE(noticeLeft());

    restartApp();
    QWidget* dialog = waitFor(QStringLiteral("informationDialog"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Changes not saved"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
              QStringLiteral("Your changes in Tessaly Demo (%1) could not be sent to your organisation's server "
                             "before the vault locked, and were not saved.")
                  .arg(QString::fromStdString(alice->description().email())));
    click(dialog->findChild<QPushButton*>(QStringLiteral("okButton")));
    spinUntil([this] { return !noticeLeft(); });

    // Told once: the next start says nothing.
    restartApp();
    settle();
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("informationDialog")), nullptr);
}

// The administrator deactivated the device while a change waited: the synchronisation that found
// it closed the vault and started the app again, and the new start says what will never be sent.
TEST_F(UnsentChangesPagesTest, AfterADeactivationTheNextStartSaysWhatWillNeverBeSent)
{
    // The host starts the app again, so this run tells nothing.
    vaultAppHooks().restartApp = []() -> QCoro::Task<bool> { co_return true; };
    writeWhileServerIsDown();
    clearOrganisationFaults();
    organisation->control("POST", "revoke-device",
                          {{"email", lowerCase(alice->description().email())}, {"deviceId", alice->description().deviceId()}});
    const Attempt<> synchronised = runTask(attempt(alice->launchFullSynchro(false, false)), std::chrono::seconds(30));
    ASSERT_NE(synchronised.failureAs<RevokedByAdminException>(), nullptr);
    EXPECT_EQ(synchronised.failureAs<RevokedByAdminException>()->unsentChanges(), 0u);

    restartApp();
    QWidget* dialog = waitFor(QStringLiteral("informationDialog"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Changes not saved"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
              QStringLiteral("Your device was deactivated by an administrator. 1 change made on this device was not "
                             "sent and never will be. Elements changed: \"Written offline\"."));
    click(dialog->findChild<QPushButton*>(QStringLiteral("okButton")));
    spinUntil([this] { return window->findChild<QWidget*>(QStringLiteral("informationDialog")) == nullptr; });

    // Told once: the next start says nothing.
    restartApp();
    settle();
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("informationDialog")), nullptr);
}

}  // namespace
}  // namespace tessaly::testing
