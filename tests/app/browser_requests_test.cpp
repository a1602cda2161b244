/*
 * Drives the handlers that answer a browser's request to unlock or lock a vault, through a real
 * main window and the real start-up of the vault list. SetUp stores two vaults, loads them, runs
 * the shell start-up and then installs the handlers. A test next swaps in its own unlock flow and
 * vault page opener, runs a handler to its end and compares the answer with what the window shows.
 * The flow, the page opener, the window handle and the vault list are shared by the whole process,
 * so TearDown puts them back before the window member is destroyed.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/services/browser_ui_events.h"
#include "app/shell/main_window.h"
#include "app/shell/navigator.h"
#include "app/shell/startup.h"
#include "browser/server/browser_ui_events.h"
#include "model/vault_list/persistable_vault_list.h"
#include "platform/async/attempt.h"
#include "platform/files/raw_vault_list_persistor.h"
#include "ui/desktop/toolkit_desktop.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "state/vaults/vault_lookups.h"
#include "support/data_folder_fixture.h"
#include "app_test_support.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "vaults/initialize/vault_list_start.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/unlock/unlock_story.h"

namespace tessaly {
namespace {

using testing::runTask;

// The real start-up of the vault list from a stored list of two personal vaults, and the real
// shell with an empty home page.
class BrowserRequestsTest : public testing::DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        createFolder();
        // The ids 0 and 2 leave a gap, so an id is not a position in the list, and the next index,
        // 3, lies above both. Id 7 in a later test is therefore unknown.
        PersistableVaultList list = PersistableVaultList::defaultList();
        list.nextVaultIndex = 3;
        list.persoVaultList = {{0, "Personal"}, {2, "Family"}};
        runTask(RawVaultListPersistor::persist(list));
        runTask(_initVaultList());
        StartupBody body = testing::shellOnlyStartup();
        window.show();
        setAppWindow(window.windowHandle());
        ASSERT_TRUE(runTask(runStartup(&window, body)));
        useBrowserUIEvents();
    }

    void TearDown() override
    {
        // The window is still alive here and goes with the fixture's members, so the global handle
        // is dropped first. The two browser hooks follow because they may hold references to
        // locals of a test that has ended.
        setAppWindow(nullptr);
        setBrowserUnlockFlow({});
        setBrowserUnlockedVaultPage({});
        auto& list = vaultListOrchestrator();
        for (const auto& vault : list.persoVaults().values()) list.removePersoVault(vault->vaultIndex());
        list.setRawVaultList(PersistableVaultList::defaultList());
        list.recomputeState();
        currentVault().setValue(std::nullopt);
        DataFolderTest::TearDown();
    }

    testing::ScopedRecordingReporter reporter;
    MainWindow window;
};

TEST_F(BrowserRequestsTest, AnUnlockThatFailsOrIsCancelledIsStillAnsweredAndOpensNoVaultPage)
{
    // The real unlock story: the stored vault has no data yet, so the unlock fails after the
    // story reported it. Then the user cancelling the password prompt.
    int prompts = 0;
    const BrowserUnlockFlow realStory = [](std::int64_t vaultIndex, std::function<void()> onUnlocked) -> QCoro::Task<> {
        UnlockStoryRequest request;
        request.description = *vaultDTOWithId(vaultIndex);
        request.onUnlocked = onUnlocked;
        co_await storyOnSelectVaultForUnlock(request);
    };
    const BrowserUnlockFlow cancelledPrompt = [&](std::int64_t, std::function<void()>) -> QCoro::Task<> {
        ++prompts;
        co_return;
    };
    // The pushed page brings the depth to 2 and the window is hidden, so depth 1 and a visible
    // window afterwards can come only from the request. Both flows return without calling
    // onUnlocked, which is why the page count stays 0.
    for (const BrowserUnlockFlow& flow : {realStory, cancelledPrompt}) {
        setBrowserUnlockFlow(flow);
        int vaultPages = 0;
        setBrowserUnlockedVaultPage([&](std::int64_t) { ++vaultPages; });
        window.navigator()->push(new QWidget);
        window.hide();

        const Attempt<> answered = runTask(attempt(BrowserUIEvents::onUnlockVaultBrowserRequest(2)));

        EXPECT_TRUE(answered.succeeded());
        EXPECT_EQ(vaultPages, 0);
        EXPECT_TRUE(window.isVisible()) << "the request shows the window";
        EXPECT_EQ(window.navigator()->depth(), 1) << "back on the vault list";
        EXPECT_FALSE(unlockInProgress);
    }
    // One report for two rounds: the failing story made it, and the cancelled prompt is not an
    // error.
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].context, "storyOnSelectVaultForUnlock");
    EXPECT_EQ(prompts, 1);
}

TEST_F(BrowserRequestsTest, ASuccessfulUnlockOpensTheVaultPageBeforeTheAnswer)
{
    std::vector<std::string> steps;
    // The flow calls onUnlocked itself before it finishes. The recorded order therefore shows that
    // the page opens inside that call and not after the answer.
    setBrowserUnlockFlow([&](std::int64_t, std::function<void()> onUnlocked) -> QCoro::Task<> {
        steps.push_back("password accepted");
        onUnlocked();
        co_return;
    });
    setBrowserUnlockedVaultPage([&](std::int64_t vaultIndex) { steps.push_back("vault page " + std::to_string(vaultIndex)); });
    runTask(BrowserUIEvents::onUnlockVaultBrowserRequest(0));
    steps.push_back("answered");
    EXPECT_EQ(steps, (std::vector<std::string>{"password accepted", "vault page 0", "answered"}));
}

TEST_F(BrowserRequestsTest, AFailedUnlockFlowIsAnsweredWithItsError)
{
    setBrowserUnlockFlow([](std::int64_t, std::function<void()>) -> QCoro::Task<> {
        // The co_return below is not reached, but it makes the lambda a coroutine. Without it the
        // exception would leave the call itself instead of being kept in the task until it is
        // awaited.
        throw std::runtime_error("prompt failed");
        co_return;
    });
    const Attempt<> answered = runTask(attempt(BrowserUIEvents::onUnlockVaultBrowserRequest(0)));
    ASSERT_TRUE(answered.failed());
    EXPECT_STREQ(answered.failureAs<std::runtime_error>()->what(), "prompt failed");
}

TEST_F(BrowserRequestsTest, AnUnknownVaultFailsBothRequestsBeforeAnythingChanges)
{
    window.navigator()->push(new QWidget);
    for (const auto& handler : {BrowserUIEvents::onUnlockVaultBrowserRequest, BrowserUIEvents::onLockVaultBrowserRequest}) {
        const Attempt<> answered = runTask(attempt(handler(7)));
        ASSERT_TRUE(answered.failed());
        EXPECT_STREQ(answered.failureAs<std::invalid_argument>()->what(), "No vault with id 7");
    }
    // Home page plus the pushed page: neither handler went back to the vault list before it
    // refused the id.
    EXPECT_EQ(window.navigator()->depth(), 2);
}

TEST_F(BrowserRequestsTest, ALockRequestReturnsToTheVaultListWhicheverVaultWasShown)
{
    window.navigator()->push(new QWidget);
    window.navigator()->push(new QWidget);
    bool dialogClosed = false;
    // The assignment both records the call and returns true to the caller. The closer refers to a
    // local, so it is cleared before the test ends.
    setPasswordDialogCloser([&] { return dialogClosed = true; });
    const Attempt<> answered = runTask(attempt(BrowserUIEvents::onLockVaultBrowserRequest(0)));
    setPasswordDialogCloser({});
    EXPECT_TRUE(answered.succeeded());
    EXPECT_TRUE(dialogClosed);
    EXPECT_EQ(window.navigator()->depth(), 1);
    EXPECT_FALSE(personalVault(0)->isUnlocked());
}

}  // namespace
}  // namespace tessaly
