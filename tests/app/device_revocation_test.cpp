// The questions asked before a device is revoked, as the user reads and answers them.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/pages/vault/devices/device_revocation_dialogs.h"
#include "app_test_support.h"
#include "support/run_task.h"
#include "ui/l10n/language.h"
#include "ui/widgets/banners/advice_tile.h"

namespace tessaly {
namespace {

using testing::runTask;
using testing::spinUntil;

// Opens the revocation questions on a bare window, compares their texts and answers them by button
// or by key. The confirming functions return coroutine tasks, so each round follows a fixed order:
// start the task, spin until the dialog appears, read it, answer it, and only then run the task to
// its result. Running the task before the answer would wait for a click that the test has not made
// yet. The French test changes the language through a static call and restores English at its end.
const QString kProMessage = QStringLiteral(
    "This device will not be able to connect to this vault anymore. You will still be able to enroll another device. Your data will not be deleted from the server.");
// This text is expected in an advice tile of its own, apart from the dialog's message.
const QString kOnlyDeviceWarning = QStringLiteral(
    "DANGER! this is your only device. If you continue, you will lose the ability to reset your master password because this feature only works from an authorized device. Make sure you have not forgotten your master password.");

// The two device flags reach only the professional question, as the personal one takes just the
// window and the name. An empty warning means that the dialog must hold no advice tile at all.
struct RevocationCase {
    const char* what;
    bool isPro;
    bool isThisDevice;
    bool isOnlyDevice;
    QString message;
    QString confirmText;
    std::optional<QString> warning;
};

TEST(DeviceRevocationDialog, ShowsTheDeviceTheConsequencesAndTheOnlyDeviceWarningAndAnswersTrueOnlyOnRevoke)
{
    // The professional rows add one flag at a time: isThisDevice appends a line to the message,
    // then isOnlyDevice brings the warning tile and leaves the message as it was.
    const RevocationCase cases[] = {
        {"personal", false, false, false,
         QStringLiteral("This device will no longer be able to synchronize with this vault but this action will not delete the data stored locally on the device.\n\n"
                        "If you fear your data may have been compromised, do change all your passwords as soon as possible after the revocation."),
         QStringLiteral("REVOKE"), std::nullopt},
        {"professional, another device", true, false, false, kProMessage, QStringLiteral("Revoke"), std::nullopt},
        {"professional, this device", true, true, false, kProMessage + QStringLiteral("\nYou will be disconnected."),
         QStringLiteral("Revoke"), std::nullopt},
        {"professional, the only device", true, true, true, kProMessage + QStringLiteral("\nYou will be disconnected."),
         QStringLiteral("Revoke"), kOnlyDeviceWarning},
    };
    // The dialogs are looked up among the children of this window, so no page or vault is needed.
    QWidget window;
    window.resize(500, 600);
    window.show();
    for (const RevocationCase& c : cases) {
        // Enter, as the question opens, revokes nothing.
        for (const char* answer : {"cancelButton", "Enter", "confirmButton"}) {
            // The tags in the name must appear as typed. The title is compared with them included,
            // and its format must be plain text, or a label could render them as bold.
            const QString name = QStringLiteral("Laptop <b>1</b>");
            // The task is kept and not waited for here, so that the test can go on to read and
            // answer the dialog.
            QCoro::Task<bool> asking = c.isPro ? confirmProDeviceRevocation(&window, name, c.isThisDevice, c.isOnlyDevice)
                                               : confirmPersoDeviceRevocation(&window, name);
            spinUntil([&] { return window.findChild<QWidget*>(QStringLiteral("confirmationDialog")) != nullptr; });
            auto* dialog = window.findChild<QWidget*>(QStringLiteral("confirmationDialog"));
            EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Revoke Laptop <b>1</b>")) << c.what;
            EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->textFormat(), Qt::PlainText) << c.what;
            EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(), c.message) << c.what;
            EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->text(), QStringLiteral("CANCEL")) << c.what;
            auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"));
            EXPECT_EQ(confirm->text(), c.confirmText) << c.what;
            auto* warning = dialog->findChild<AdviceTile*>();
            // A missing tile becomes an empty optional, so one comparison catches both an absent
            // warning and an unexpected one.
            EXPECT_EQ(warning ? std::optional<QString>(warning->text()) : std::nullopt, c.warning) << c.what;
            // The answer is a plain character pointer, so it is wrapped to compare the text and
            // not the address.
            if (QLatin1String(answer) == QLatin1String("Enter"))
                testing::pressEnterIn(dialog);
            else
                dialog->findChild<QPushButton*>(QString::fromLatin1(answer))->click();
            // Cancel and Enter must both give false. Only a click on the confirm button gives
            // true.
            EXPECT_EQ(runTask(std::move(asking)), QLatin1String(answer) == QLatin1String("confirmButton")) << c.what << answer;
            // The old dialog must be gone before the next round, or the lookup there could find it
            // in place of the new one.
            spinUntil([&] { return window.findChild<QWidget*>(QStringLiteral("confirmationDialog")) == nullptr; });
        }
    }
}

TEST(DeviceRevocationDialog, SpeaksFrenchWithTheNoBreakSpaceOfTheWarning)
{
    Language::install(QStringLiteral("fr"));
    QWidget window;
    window.show();
    // The flags say that this is not the device in use but is the only one, a pair the table above
    // leaves out. The warning must appear on the second flag alone.
    QCoro::Task<bool> asking = confirmProDeviceRevocation(&window, QStringLiteral("Portable"), false, true);
    spinUntil([&] { return window.findChild<QWidget*>(QStringLiteral("confirmationDialog")) != nullptr; });
    auto* dialog = window.findChild<QWidget*>(QStringLiteral("confirmationDialog"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Révoquer Portable"));
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(), QStringLiteral("Révoquer"));
    // Only the start is compared, which is enough to check the translation and the no-break space
    // before the exclamation mark.
    EXPECT_TRUE(dialog->findChild<AdviceTile*>()->text().startsWith(QStringLiteral("DANGER\u00a0! C'est votre dernier appareil.")));
    dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    EXPECT_FALSE(runTask(std::move(asking)));
    Language::install(QStringLiteral("en"));
}

}  // namespace
}  // namespace tessaly
