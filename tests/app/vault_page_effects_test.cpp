// What the vault page does by itself once open: the auto-lock while the window is hidden, the
// rating question, and the notices above its tabs.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/pages/vault/biometry_onboarding_sheet.h"
#include "app/pages/vault/shamir_requests_banner.h"
#include "app/pages/vault/vault_page.h"
#include "app/services/vault_work_closer.h"
#include "platform/settings/app_rating_persistor.h"
#include "state/app/app_flags.h"
#include "state/app/app_visibility.h"
#include "state/vaults/biometry_flags.h"
#include "stories/preferences/autolock_preferences.h"
#include "stories/support/app_rating.h"
#include "ui/widgets/banners/notices.h"
#include "ui/widgets/buttons/speed_dial_child.h"
#include "vault_pages_fixture.h"

namespace tessaly {
namespace {

using testing::runTask;
using testing::spinUntil;
using testing::VaultPagesTest;
using namespace std::chrono_literals;

class VaultPageEffectsTest : public VaultPagesTest {
protected:
    // These are settings of the whole process, so a hidden app or available biometry would reach
    // the next test. They go back before the base is torn down; the rating platform is replaced as
    // well, since the one from eligibleForRating() still holds that test's counter.
    void TearDown() override
    {
        isAppVisibleNotifier().setValue(true);
        isBiometryAvailable = false;
        AppRating::resetForTesting(defaultAppRatingPlatform());
        VaultPagesTest::TearDown();
    }

    // A run that asks for a rating: a store install, used for long enough.
    std::shared_ptr<int> eligibleForRating()
    {
        // Shared because the platform given to AppRating keeps the lambda, and with it the
        // counter, after this function has returned.
        auto storeOpenings = std::make_shared<int>(0);
        AppRatingPlatform platform;
        platform.canRateApp = [] { return true; };
        platform.isReviewAvailable = []() -> QCoro::Task<bool> { co_return true; };
        platform.openStoreListing = [storeOpenings]() -> QCoro::Task<> {
            ++*storeOpenings;
            co_return;
        };
        platform.now = [] { return DateTime::now(); };
        AppRating::resetForTesting(platform);
        const DateTime longAgo = DateTime::now() - std::chrono::days(90);
        // Run to its end here, so the stored values are in place before a vault page opens and
        // looks at them. The dates lie 90 days back, which counts as long enough.
        runTask(AppRatingPersistor::set(AppRatingPrefs{12, longAgo, longAgo}));
        return storeOpenings;
    }
};

TEST_F(VaultPageEffectsTest, HiddenLongerThanTheDelayTheVaultLocksAndTheVaultListShows)
{
    openNewVault(QStringLiteral("Family"));
    // The count is compared with its value once the vault is open, so only the restart caused by
    // the lock is measured.
    const int before = *restarts;
    // With a delay of 0 the lock comes as soon as the window is hidden. Waiting 50 ms while the
    // window is still shown proves that the delay alone locks nothing.
    autolockDelayNotifier().setValue(0);
    // Shown: nothing is armed.
    QTest::qWait(50);
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    EXPECT_EQ(*restarts, before);

    isAppVisibleNotifier().setValue(false);
    spinUntil([&] { return topPage() == QStringLiteral("vaultListPage"); });
    EXPECT_EQ(topPage(), QStringLiteral("vaultListPage"));
    // The return to the list and the restart are separate steps, so each is awaited before the
    // count is read.
    spinUntil([&] { return *restarts > before; });
    EXPECT_EQ(*restarts, before + 1) << "the lock restarts the app";
    EXPECT_FALSE(currentVault().value());
    // The delay is shared by the process and this fixture's TearDown does not reset it; left at 0,
    // it would lock the vaults of later tests once hidden.
    autolockDelayNotifier().setValue(platformDefaultDuration);
}

// However the vault locks, the folder name typed in "Add a folder" goes with it: the dialog
// closes, nothing is saved into the locked vault, no save fails, and the user is told.
TEST_F(VaultPageEffectsTest, ALockClosesTheVaultsDialogsWithoutSavingAndSaysSo)
{
    struct Case {
        const char* name;
        QString vault;
        std::function<void()> lock;
    };
    // Two ways to the same lock: the first hides the window with no delay, the second locks
    // directly while the window stays shown. The dialog, the notice and the empty list of reports
    // must be the same for both.
    const Case cases[] = {
        {"the automatic lock, the window hidden", QStringLiteral("Family"),
         [] {
             autolockDelayNotifier().setValue(0);
             isAppVisibleNotifier().setValue(false);
         }},
        {"the lock of every vault (desktop session, another vault chosen)", QStringLiteral("Work"),
         [] { runTask(vaultListOrchestrator().lockAll()); }},
    };
    new VaultWorkCloser(window.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openNewVault(c.vault);
        waitIdle();
        click(QStringLiteral("addMenuButton"));
        auto* entry = waitFor<TessalySpeedDialChild>(QStringLiteral("addFolderEntry"));
        ASSERT_NE(entry, nullptr);
        QTest::mouseClick(entry->iconButton(), Qt::LeftButton);
        // A QPointer, because the lock may delete the dialog: the pointer then turns null instead
        // of dangling, and the checks below accept a deleted dialog as well as a hidden one.
        QPointer<QWidget> dialog = waitFor(QStringLiteral("folderCreationDialog"));
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->focusWidget(), QStringLiteral("Drafts"));
        // Cleared just before the lock, so the list compared below holds only what the lock itself
        // said.
        ToastHost::current()->clearAll();
        const int before = *restarts;

        c.lock();
        spinUntil([&] { return *restarts > before; });
        spinUntil([&] { return !dialog || !dialog->isVisible(); });
        EXPECT_TRUE(!dialog || !dialog->isVisible()) << "the dialog went with the vault";
        EXPECT_EQ(topPage(), QStringLiteral("vaultListPage"));
        EXPECT_EQ(toastTexts(), QStringList{VaultWorkCloser::noticeText()});
        EXPECT_TRUE(VaultWorkCloser::closedOpenWorkThisRun());
        // Nothing reported means that no save was tried against the locked vault and failed.
        EXPECT_TRUE(reporter->reports.empty());

        // Undone inside the loop: with the window still hidden and the delay at 0, the vault of
        // the next case could lock as soon as it opens.
        isAppVisibleNotifier().setValue(true);
        autolockDelayNotifier().setValue(platformDefaultDuration);
    }
}

// When the lock's restart ended the run that closed them, the next run tells it, once.
TEST_F(VaultPageEffectsTest, TheRunAfterALockThatClosedOpenWorkSaysSoOnce)
{
    ToastHost::current()->clearAll();
    new VaultWorkCloser(window.get());
    EXPECT_TRUE(toastTexts().isEmpty()) << "nothing was closed before this run";

    // Stands in for the previous run: the note is set by hand, as a restart in a test does not end
    // the process.
    VaultWorkCloser::noteClosedByThePreviousRun();
    new VaultWorkCloser(window.get());
    EXPECT_EQ(toastTexts(), QStringList{VaultWorkCloser::noticeText()});
    ToastHost::current()->clearAll();
    // The second closer used up the note when it showed the notice, so a third one has nothing to
    // tell.
    new VaultWorkCloser(window.get());
    EXPECT_TRUE(toastTexts().isEmpty());
}

TEST_F(VaultPageEffectsTest, TheBackActionLocksTheVaultInsteadOfLeavingThePage)
{
    openNewVault(QStringLiteral("Family"));
    const int before = *restarts;
    // maybePop() returns false because the page stays for now; its refusal starts the lock, and
    // the lock then brings back the vault list.
    EXPECT_FALSE(navigator().maybePop()) << "the page refuses to be popped";
    spinUntil([&] { return *restarts > before; });
    EXPECT_EQ(*restarts, before + 1) << "locked, which restarts the app";
    EXPECT_EQ(topPage(), QStringLiteral("vaultListPage"));
    EXPECT_FALSE(currentVault().value());
}

TEST_F(VaultPageEffectsTest, ShowingTheWindowAgainBeforeTheDelayKeepsTheVaultOpen)
{
    openNewVault(QStringLiteral("Family"));
    const int before = *restarts;
    autolockDelayNotifier().setValue(1);
    isAppVisibleNotifier().setValue(false);
    QTest::qWait(100);
    isAppVisibleNotifier().setValue(true);
    // Together with the 100 ms spent hidden, 1400 ms pass since the window was hidden, more than
    // the delay of one second. A timer still armed after the window came back would have fired by
    // now.
    QTest::qWait(1300);
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    EXPECT_EQ(*restarts, before);
    EXPECT_TRUE(currentVault().value());
    autolockDelayNotifier().setValue(platformDefaultDuration);
}

TEST_F(VaultPageEffectsTest, AnOpenedVaultAsksForARatingOnceButANewVaultProposesItsPasswordInstead)
{
    auto storeOpenings = eligibleForRating();
    openNewVault(QStringLiteral("Family"));
    // An absence cannot be awaited, so the page gets 100 ms in which a rating dialog could appear.
    QTest::qWait(100);
    EXPECT_EQ(find(QStringLiteral("appRatingDialog")), nullptr) << "the password proposal took its place";

    lockAndRestart();
    // The new run needs its rating state prepared again, which also makes a new counter. The swap
    // puts that one into storeOpenings and drops the first with the temporary; keeping the old
    // pointer would leave the count at 0.
    eligibleForRating().swap(storeOpenings);
    click(QStringLiteral("vaultTile_%1").arg(onlyVault()));
    auto* dialog = waitFor(QStringLiteral("appRatingDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
              QStringLiteral("Tessaly is free.\nCould you help us in return by rating the app?"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Lets a close that Escape might have queued take effect before the dialog is checked.
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialog->isVisible()) << "only its buttons answer";
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("laterButton"))->text(), QStringLiteral("Later"));
    dialog->findChild<QPushButton*>(QStringLiteral("rateButton"))->click();
    spinUntil([&] { return *storeOpenings == 1; });
    EXPECT_EQ(*storeOpenings, 1);
    EXPECT_FALSE(AppRating::shouldRequest()) << "asked once in this run";
}

TEST_F(VaultPageEffectsTest, APersonalVaultShowsNeitherTheOfflineNoticeNorTheFallbackBanner)
{
    openNewVault(QStringLiteral("Family"));
    auto* page = find(QStringLiteral("vaultPage"));
    auto* offline = page->findChild<OfflineWarning*>();
    auto* banner = page->findChild<ShamirRequestsToApprove*>();
    // Both widgets exist on the page of a personal vault and are merely hidden, so the checks are
    // about their visibility and not their presence.
    ASSERT_NE(offline, nullptr);
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(offline->isVisible());
    EXPECT_FALSE(banner->isVisible());
    EXPECT_TRUE(banner->lines().isEmpty());
}

// The page of the current vault opened again, as an opener asking for the biometry suggestion does.
void reopenVaultPage(Navigator& navigator, bool shouldSuggestBiometry)
{
    navigator.popToRoot();
    // Pages taken off the stack wait for a deferred deletion. Carrying it out now keeps searches
    // by object name from finding the old page beside the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    navigator.push(new VaultScreen(false, shouldSuggestBiometry));
}

TEST_F(VaultPageEffectsTest, TheBiometrySheetOpensOnceAndOnlyWhereBiometryIsAvailable)
{
    // The case without biometry runs first and the vaults have different names, so neither the
    // sheet nor the tile of one case can be taken for that of the other.
    for (const bool available : {false, true}) {
        openNewVault(available ? QStringLiteral("Second") : QStringLiteral("First"));
        // Set before the page is pushed, since the page decides on the suggestion by itself once
        // it is open.
        isBiometryAvailable = available;
        reopenVaultPage(navigator(), true);
        int opened = 0;
        // Each round repeats what could make the page suggest again. Where biometry is available,
        // round 0 finds the sheet and counts 1, and rounds 1 and 2 must find none; where it is
        // not, the count stays 0.
        for (int round = 0; round < 3; ++round) {
            // Rebuilt by a change of language, hidden and shown again.
            QEvent change(QEvent::LanguageChange);
            QCoreApplication::sendEvent(navigator().top(), &change);
            navigator().top()->hide();
            navigator().top()->show();
            QTest::qWait(50);
            if (auto* sheet = find<QDialog>(QStringLiteral("biometrySheet")); sheet && sheet->isVisible()) {
                ++opened;
                sheet->findChild<QAbstractButton*>(QStringLiteral("biometrySheetClose"))->click();
                // Waits until the closed sheet is really gone, so that the next round cannot find
                // and count the same one.
                spinUntil([&] { return find(QStringLiteral("biometrySheet")) == nullptr; });
            }
        }
        EXPECT_EQ(opened, available ? 1 : 0) << available;
        navigator().popToRoot();
    }
}

TEST_F(VaultPageEffectsTest, DefiningAMasterPasswordThenProposesBiometryWhereItIsAvailable)
{
    isBiometryAvailable = true;
    createVault(QStringLiteral("Family"));
    passwordProposal()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    spinUntil([&] { return topPage() == QStringLiteral("createMasterPasswordPage"); });
    type(QStringLiteral("masterPasswordField"), QStringLiteral("correct horse battery"));
    type(QStringLiteral("repeatPasswordField"), QStringLiteral("correct horse battery"));
    QTest::keyClick(find(QStringLiteral("repeatPasswordField")), Qt::Key_Return);
    // The sheet follows the saving of the password, which may take long on a slow machine, hence
    // the wide deadline.
    spinUntil([&] { return find(QStringLiteral("biometrySheet")) != nullptr; }, std::chrono::seconds(120));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Password saved")));
    find<QDialog>(QStringLiteral("biometrySheet"))->findChild<QAbstractButton*>(QStringLiteral("biometrySheetClose"))->click();
}

TEST_F(VaultPageEffectsTest, OnlyTheBiometryChoiceSetsAnythingUpAndItsOutcomeIsTold)
{
    openNewVault(QStringLiteral("Family"));
    ToastHost::current()->clearAll();
    struct Case {
        const char* what;
        std::vector<const char*> choices;
        bool setsUp;
    };
    // The toasts are cleared once, before the loop, so the case that produces one has to stay
    // last; the three before it expect an empty list. The third row shows that the last choice
    // counts: biometry picked and then given up sets up nothing.
    const Case cases[] = {
        {"no choice", {}, false},
        {"password only", {"passwordOnlyOption"}, false},
        {"biometry, then password only", {"biometryOption", "passwordOnlyOption"}, false},
        {"biometry", {"biometryOption"}, true},
    };
    for (const Case& c : cases) {
        // Started but not awaited: the task ends only when the sheet is closed, and the clicks
        // that close it come below. It is kept in a variable until runTask() sees it through to
        // its end.
        auto showing = showOnBoardBiometrySheet(window.get());
        auto* sheet = waitFor<QDialog>(QStringLiteral("biometrySheet"));
        ASSERT_NE(sheet, nullptr);
        // Neither option is chosen beforehand, so pressing Continue at once, as the first case
        // does, is a choice of nothing.
        EXPECT_FALSE(sheet->findChild<QRadioButton*>(QStringLiteral("biometryOption"))->isChecked()) << c.what;
        EXPECT_FALSE(sheet->findChild<QRadioButton*>(QStringLiteral("passwordOnlyOption"))->isChecked()) << c.what;
        for (const char* choice : c.choices) QTest::mouseClick(sheet->findChild<QRadioButton*>(QString::fromLatin1(choice)), Qt::LeftButton, {}, QPoint(6, 6));
        sheet->findChild<QAbstractButton*>(QStringLiteral("biometryContinueButton"))->click();
        runTask(std::move(showing));
        if (!c.setsUp) {
            EXPECT_TRUE(toastTexts().isEmpty()) << c.what;
            EXPECT_FALSE(biometryEnabledForCurrentVaultState().value()) << c.what;
            continue;
        }
        // The outcome may come after the sheet has closed, so the toast is awaited and the flag is
        // read only once it shows.
        spinUntil([&] { return !toastTexts().isEmpty(); }, std::chrono::seconds(60));
        // Whether this machine's key store can hold it decides which; the toast says which.
        const bool enabled = biometryEnabledForCurrentVaultState().value();
        EXPECT_EQ(toastTexts(), QStringList{enabled ? QStringLiteral("Biometry activated") : QStringLiteral("Cannot activate biometry")});
    }
}

}  // namespace
}  // namespace tessaly
