// The vault chooser of links: one at a time, a cancel reported once, the current vault chosen at
// once, another vault only after every vault was locked and the chosen one unlocked.
#include "app/pages/vault_chooser/choose_vault_to_unlock.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/tiles/clickable_area.h"
#include "vault_pages_fixture.h"

namespace tessaly::testing {
namespace {

// Shared by the test and the chooser's two callbacks through a shared_ptr, so a callback that runs
// late still writes into live memory.
struct ChooserReport {
    int cancels = 0;
    std::vector<std::pair<std::int64_t, bool>> selections;
    // Name of the top page at the moment each selection is reported, empty when the stack has no
    // page. It grows together with selections, one entry for each report.
    QStringList topPagesAtSelection;
};

class VaultChooserTest : public VaultPagesTest {
protected:
    void open(const std::shared_ptr<ChooserReport>& report, bool personalOnly = false,
              const QString& message = QStringLiteral("Choose the vault in which to add this TOTP code."))
    {
        // A pointer that the lambda copies: the callback runs long after this function has
        // returned, so it must not refer to this function's locals.
        Navigator* nav = &navigator();
        showChooseVaultToUnlockPage(
            window.get(), [report] { ++report->cancels; },
            [report, nav](std::int64_t index, bool isPro) {
                report->selections.emplace_back(index, isPro);
                report->topPagesAtSelection << (nav->top() ? nav->top()->objectName() : QString());
            },
            personalOnly, message);
    }

    // The chooser on the stack (a replaced one lingers, hidden, until its deferred deletion).
    ChooseVaultToUnlock* chooser() const
    {
        for (auto* page : window->findChildren<ChooseVaultToUnlock*>())
            if (navigator().isMounted(page)) return page;
        return nullptr;
    }

    QString message() const
    {
        return chooser() ? chooser()->findChild<QLabel*>(QStringLiteral("chooserMessage"))->text() : QString();
    }

    void closeChooser()
    {
        ASSERT_NE(chooser(), nullptr);
        QTest::mouseClick(chooser()->findChild<QToolButton*>(QStringLiteral("chooserCloseButton")), Qt::LeftButton);
    }

    // A new vault, open and current, its password proposal answered "Later".
    void createVaultWithoutPassword(const QString& name)
    {
        // Declining the password leaves the vault without one, so it can later be opened again
        // without a question. The wait keeps a synchronization still under way from overlapping
        // the taps and locks that follow.
        createVault(name);
        click(QStringLiteral("cancelButton"));
        spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
    }

    // Counts mounted pages only, so a replaced chooser that still waits for its deletion counts as
    // zero. chooser() stops at the first match and could not show that two are open.
    int choosers() const
    {
        int count = 0;
        for (auto* page : window->findChildren<ChooseVaultToUnlock*>())
            if (navigator().isMounted(page)) ++count;
        return count;
    }

    // Empty both when no chooser is mounted and when the chooser lists nothing, so a test of an
    // empty list first asserts that the chooser is the top page.
    QStringList rows() const
    {
        QStringList texts;
        if (auto* page = chooser())
            for (auto* label : page->findChildren<ClampedTextLabel*>(QStringLiteral("chooserRowText"))) texts << label->text();
        return texts;
    }

    // An ASSERT here leaves this helper only: the failure is recorded, but the calling test goes
    // on to its next line.
    void tapRow(std::int64_t index)
    {
        ASSERT_NE(chooser(), nullptr);
        auto* row = chooser()->findChild<ClickableArea*>(QStringLiteral("chooserRow_%1").arg(index));
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, 4));
    }
};

TEST_F(VaultChooserTest, AnEmptyListShowsTheMessageAndTheCloseButtonReportsOneCancel)
{
    auto report = std::make_shared<ChooserReport>();
    open(report);
    ASSERT_EQ(topPage(), QStringLiteral("chooseVaultToUnlockPage"));
    EXPECT_EQ(message(), QStringLiteral("Choose the vault in which to add this TOTP code."));
    EXPECT_TRUE(rows().isEmpty());
    closeChooser();
    spinUntil([&] { return topPage() == QStringLiteral("vaultListPage"); });
    EXPECT_EQ(report->cancels, 1);
    EXPECT_TRUE(report->selections.empty());
}

TEST_F(VaultChooserTest, ANewChooserReplacesTheOpenOneWhoseCallbacksNeverRun)
{
    auto first = std::make_shared<ChooserReport>();
    auto second = std::make_shared<ChooserReport>();
    open(first);
    // Opened while the first chooser is still on the stack. The two messages differ, so the text
    // on show proves which of the two stayed.
    open(second, true, QStringLiteral("Choose the vault in which to add this contact."));
    spinUntil([&] { return choosers() == 1; });
    EXPECT_EQ(choosers(), 1);
    EXPECT_EQ(message(), QStringLiteral("Choose the vault in which to add this contact."));
    closeChooser();
    spinUntil([&] { return choosers() == 0; });
    // Being replaced is not a cancel: the first report stays at zero even after the second chooser
    // was closed.
    EXPECT_EQ(first->cancels, 0);
    EXPECT_EQ(second->cancels, 1);
}

TEST_F(VaultChooserTest, TheOpenVaultIsReportedAtOnceWithoutLockingThenItsPageShows)
{
    createVaultWithoutPassword(QStringLiteral("Home"));
    const std::int64_t index = onlyVault();
    auto report = std::make_shared<ChooserReport>();
    open(report);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Home")});
    tapRow(index);
    // Two things to wait for, as the selection is reported while the vault list is on top and the
    // vault page opens only afterwards.
    spinUntil([&] { return !report->selections.empty() && topPage() == QStringLiteral("vaultPage"); });
    ASSERT_EQ(report->selections.size(), 1u);
    EXPECT_EQ(report->selections.front(), std::make_pair(index, false));
    EXPECT_EQ(report->topPagesAtSelection, QStringList{QStringLiteral("vaultListPage")})
        << "reported once back at the vault list, before the vault page opens";
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    // The vault list and the vault page; a chooser left between them would make three.
    EXPECT_EQ(navigator().depth(), 2);
    EXPECT_EQ(*restarts, 0) << "nothing was locked";
    EXPECT_EQ(report->cancels, 0);
}

TEST_F(VaultChooserTest, AnotherVaultIsOpenedOnlyAfterEveryOpenVaultWasLocked)
{
    createVaultWithoutPassword(QStringLiteral("Home"));
    const std::int64_t home = onlyVault();
    // Leaves the page of Home without locking it, so Home is still unlocked when Work is created.
    // The two restarts expected below depend on this.
    navigator().popToRoot();
    createVaultWithoutPassword(QStringLiteral("Work"));
    // Makes sure that the tap on Home really asks for a change of vault; with Home current, the
    // test would take the path without any lock.
    ASSERT_NE(currentVault().value()->index, home) << "Work is the open vault";

    auto report = std::make_shared<ChooserReport>();
    open(report);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Home"), QStringLiteral("Work")}));
    tapRow(home);
    // Home has no master password yet: once both open vaults are locked, it opens without a question.
    spinUntil([&] { return !report->selections.empty() && topPage() == QStringLiteral("vaultPage"); });
    // Each locked vault counts one restart: Home and Work give 2. Locking just the current vault
    // would give 1.
    EXPECT_EQ(*restarts, 2) << "both unlocked vaults were locked first";
    ASSERT_EQ(report->selections.size(), 1u);
    EXPECT_EQ(report->selections.front(), std::make_pair(home, false));
    EXPECT_EQ(report->topPagesAtSelection, QStringList{QStringLiteral("vaultListPage")});
    ASSERT_TRUE(currentVault().value().has_value());
    EXPECT_EQ(currentVault().value()->index, home);
    EXPECT_EQ(navigator().depth(), 2);
    EXPECT_EQ(report->cancels, 0);
}

}  // namespace
}  // namespace tessaly::testing
