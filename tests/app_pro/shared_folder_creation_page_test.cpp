// A shared folder made from the add menu of a professional vault's page, on a device that holds
// professional vaults only.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>

#include "app/pages/vault/credentials/credentials_view.h"
#include "pro_pages_fixture.h"
#include "ui/widgets/buttons/speed_dial_child.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"

namespace tessaly::testing {
namespace {

using SharedFolderCreationPage = ProPagesTest;

TEST_F(SharedFolderCreationPage, TheAddMenuMakesTheFolderAndSaysSoWithoutAskingForAPersonalVault)
{
    // The vault page's list, with its add menu.
    installCredentialPages();
    openVaultPage(*alice);
    click(QStringLiteral("addMenuButton"));
    auto* entry = waitFor<TessalySpeedDialChild>(QStringLiteral("addSharedFolderEntry"));
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(entry->iconButton(), Qt::LeftButton);
    QWidget* dialog = waitFor(QStringLiteral("textEditionDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<FreezeSafeTextFormField*>(QStringLiteral("textEditionField"))->setText(QStringLiteral("Team"));
    click(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")));

    waitForToast(QStringLiteral("Shared vault created"));
    settle();
    EXPECT_EQ(toastsShown.texts, QStringList{QStringLiteral("Shared vault created")});
    for (const RecordingErrorReporter::Report& report : (*reporter)->reports) {
        EXPECT_EQ(report.message.find("personal vault"), std::string::npos) << report.context;
    }
    const auto folder = viewNamed(alice->unlockedState()->folders(), "Team");
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->isShared());
}

}  // namespace
}  // namespace tessaly::testing
