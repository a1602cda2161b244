// The selection mode of the vault page: its bar replaces the page's own, counts the selection,
// selects all, moves the selection to a folder and deletes it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/pages/folders/folder_tile.h"
#include "app/pages/vault/credential_selection_app_bar.h"
#include "state/credentials/element_lists.h"
#include "state/folder_tree/folder_trees.h"
#include "state/folder_tree/selected_credentials.h"
#include "stories/credentials/credential_stories.h"
#include "stories/folders/folder_stories.h"
#include "vault_pages_fixture.h"

namespace tessaly {
namespace {

using testing::runTask;
using testing::spinUntil;
using testing::VaultPagesTest;

// Drives the selection mode through the vault page's widgets: tests select codes through
// SelectedCredentials, click the buttons of the selection bar, then read the title, the toasts and
// the secure code list. Each test starts in a new vault with three secure codes at its root and no
// toast left. The selection is reached through static calls and does not belong to the fixture, so
// TearDown resets it before the next test. The page follows changes with a delay, so the tests
// wait with waitFor or spinUntil before they read it.
class CredentialSelectionTest : public VaultPagesTest {
protected:
    void SetUp() override
    {
        VaultPagesTest::SetUp();
        openNewVault(QStringLiteral("Family"));
        for (const char* name : {"Door", "Safe", "Locker"})
            runTask(storyAddSecureCode({.code = "1234", .name = name, .parentID = "0_0"}));
        // Drops whatever toasts the setup raised, so that a test can compare the whole toast list
        // with what its own steps caused.
        ToastHost::current()->clearAll();
    }

    void TearDown() override
    {
        SelectedCredentials::reset();
        VaultPagesTest::TearDown();
    }

    // Reads the list afresh at each call, so a code looked up after a move shows its new parent.
    // An unknown name records a failure and returns null without ending the test.
    static std::shared_ptr<const SecureCodeState> code(const std::string& name)
    {
        for (const auto& code : *secureCodeListState().value())
            if (code->name() == name) return code;
        ADD_FAILURE() << name;
        return nullptr;
    }

    // This lookup waits for the bar, and the title and button helpers go through it. The page bar
    // check below looks once without waiting, which is why tests spin on it after leaving the
    // mode.
    QWidget* bar() { return waitFor(QStringLiteral("credentialSelectionAppBar")); }
    QString title() { return bar()->findChild<QLabel*>(QStringLiteral("selectionTitle"))->text(); }
    QToolButton* button(const char* name) { return bar()->findChild<QToolButton*>(QString::fromLatin1(name)); }
    bool pageBarShown() { return find(QStringLiteral("vaultAppBar")) != nullptr; }
};

TEST_F(CredentialSelectionTest, TheBarReplacesThePageBarCountsAndLeavesWithoutChangingTheVault)
{
    EXPECT_TRUE(pageBarShown());
    SelectedCredentials::select(code("Door"));
    ASSERT_NE(bar(), nullptr);
    EXPECT_FALSE(pageBarShown());
    EXPECT_EQ(title(), QStringLiteral("1 selected"));
    EXPECT_EQ(button("moveSelectionButton")->toolTip(), QStringLiteral("Move to folder"));

    // Unselecting the last element does not end the mode: the bar stays and counts zero. Moving
    // and unselecting are then disabled, while the delete button stays enabled.
    SelectedCredentials::unselect(*code("Door"));
    spinUntil([&] { return title() == QStringLiteral("0 selected"); });
    EXPECT_FALSE(button("unselectAllButton")->isEnabled());
    EXPECT_FALSE(button("moveSelectionButton")->isEnabled());
    EXPECT_TRUE(button("deleteSelectionButton")->isEnabled());

    QTest::mouseClick(button("selectAllButton"), Qt::LeftButton);
    spinUntil([&] { return title() == QStringLiteral("3 selected"); });
    EXPECT_EQ(title(), QStringLiteral("3 selected"));
    EXPECT_TRUE(button("unselectAllButton")->isEnabled());

    QTest::mouseClick(button("exitSelectionButton"), Qt::LeftButton);
    spinUntil([&] { return pageBarShown(); });
    EXPECT_EQ(find(QStringLiteral("credentialSelectionAppBar")), nullptr);
    EXPECT_EQ(waitFor<ElidedLabel>(QStringLiteral("vaultTitle"))->fullText(), QStringLiteral("Family"));
    // Entering, filling and leaving the selection must not touch the data, so the three codes are
    // still there.
    EXPECT_EQ(secureCodeListState().value()->size(), 3u);
}

TEST_F(CredentialSelectionTest, TheSelectionMovesIntoThePickedFolderAndTheModeEnds)
{
    runTask(storyCreateFolder({.folderName = "Box", .parentID = "0_0"}));
    std::string box;
    // The picker's tiles are named by folder id, so the id of the new folder has to be found by
    // its name first.
    for (const auto& row : *flatFolderListState().value())
        if (row.element().name() == "Box") box = row.element().id();
    SelectedCredentials::select(code("Door"));
    SelectedCredentials::select(code("Safe"));
    QTest::mouseClick(button("moveSelectionButton"), Qt::LeftButton);
    auto* picker = waitFor(QStringLiteral("folderPicker"));
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker->findChild<FolderTile*>(QStringLiteral("folderTile_%1").arg(QString::fromStdString(box))), Qt::LeftButton);
    // Picking a folder only opens a question, and the move waits for this confirmation.
    waitFor(QStringLiteral("confirmationDialog"))->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Items moved")); });
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Items moved")});
    EXPECT_EQ(code("Door")->parentID(), box);
    EXPECT_EQ(code("Safe")->parentID(), box);
    // Locker was not selected and must stay at the root, which shows that the move took the
    // selection and not the whole list.
    EXPECT_EQ(code("Locker")->parentID(), "0_0");
    // Null means that the mode is over, which is not the same as a selection of zero elements,
    // where the bar stays.
    EXPECT_EQ(SelectedCredentials::notifier().value(), nullptr);
    spinUntil([&] { return pageBarShown(); });
    EXPECT_TRUE(pageBarShown());
}

TEST_F(CredentialSelectionTest, DeletionAsksWithTheCountThenDeletesAndEndsTheMode)
{
    struct Case {
        std::vector<std::string> selected;
        QString question;
        const char* answer;
        std::size_t left;
    };
    // The order matters because both cases share one vault: the cancelled deletion leaves all 3
    // codes, then the confirmed one takes 2 of them and leaves 1.
    const Case cases[] = {
        {{"Door"}, QStringLiteral("Delete this item?"), "cancelButton", 3},
        {{"Door", "Safe"}, QStringLiteral("Delete these 2 items?"), "confirmButton", 1},
    };
    for (const Case& c : cases) {
        for (const auto& name : c.selected) SelectedCredentials::select(code(name));
        QTest::mouseClick(button("deleteSelectionButton"), Qt::LeftButton);
        QWidget* question = waitFor(QStringLiteral("confirmationDialog"));
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(), c.question);
        question->findChild<QPushButton*>(QString::fromLatin1(c.answer))->click();
        // After a cancel the count is already 3, so only the disappearance of the dialog makes
        // this wait for the answer to take effect.
        spinUntil([&] { return secureCodeListState().value()->size() == c.left && !find(QStringLiteral("confirmationDialog")); });
        EXPECT_EQ(secureCodeListState().value()->size(), c.left) << c.question.toStdString();
        // Lets a running synchronization end before the next case, or the teardown, begins.
        spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
        // Starts the next case from no selection, so that its question counts just the names it
        // selects.
        SelectedCredentials::reset();
    }
    EXPECT_TRUE(toastTexts().isEmpty()) << "a full deletion says nothing";
}

}  // namespace
}  // namespace tessaly
