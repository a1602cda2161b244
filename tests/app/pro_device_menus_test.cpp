// The menu of each device of a professional vault's list: its entries, the rename question and
// the revocation question, and what the user is told when the organisation cannot be reached.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/pages/vault/devices/pro_device_list.h"
#include "state/devices/pro_devices.h"
#include "ui/widgets/banners/advice_tile.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "vault_pages_fixture.h"

namespace tessaly {
namespace {

using testing::spinUntil;
using testing::VaultPagesTest;

// The devices of a list differ only by id and name: the id ends up in the menu button's object
// name, the name in the questions and toasts.
ProAuthorizedDevice device(const std::string& id, const std::string& name)
{
    ProAuthorizedDevice device;
    device.deviceId = id;
    device.deviceName = name;
    device.createdAt = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000, true);
    device.deviceType = "desktop";
    device.osNameAndVersion = "Debian GNU/Linux 12";
    device.appVersion = "7.5.0";
    return device;
}

class ProDeviceMenusTest : public VaultPagesTest {
protected:
    // The list is published and the loading flag cleared before the view is built, so the view
    // finds its devices ready.
    void showList(std::vector<ProAuthorizedDevice> devices)
    {
        proDevicesNotifier().setValue(std::move(devices));
        isLoadingProDevicesNotifier().setValue(false);
        list = new ProDeviceListView(window.get());
        list->resize(600, 500);
        list->show();
        QCoreApplication::processEvents();
    }

    // The view goes before the state it shows is reset, and before the base class tears down the
    // rest. A test may have deleted it already: the pointer is then null and the delete does
    // nothing.
    void TearDown() override
    {
        delete list;
        resetProDevices();
        VaultPagesTest::TearDown();
    }

    // Finds the button by an object name made from the id, "proDeviceMenu_d1" for "d1". A missing
    // button is reported with EXPECT, because ASSERT cannot be used in a function that returns a
    // value.
    QList<QAction*> menuOf(const char* id)
    {
        auto* button = list->findChild<QToolButton*>(QStringLiteral("proDeviceMenu_%1").arg(QLatin1String(id)));
        EXPECT_NE(button, nullptr) << id;
        return button ? button->menu()->actions() : QList<QAction*>{};
    }

    // The window is the view's parent and may delete it; QPointer turns null whoever does.
    QPointer<ProDeviceListView> list;
};

TEST_F(ProDeviceMenusTest, EveryDeviceHasRenameThenRevokeAndTheOnlyDeviceCarriesTheWarning)
{
    for (const bool only : {true, false}) {
        std::vector<ProAuthorizedDevice> devices{device("d1", "Desk")};
        if (!only) devices.push_back(device("d2", "Laptop"));
        showList(devices);
        const QList<QAction*> actions = menuOf("d1");
        ASSERT_EQ(actions.size(), 2);
        EXPECT_EQ(actions[0]->text(), QStringLiteral("Edit device name"));
        EXPECT_EQ(actions[1]->text(), QStringLiteral("Revoke device"));
        actions[1]->trigger();
        QWidget* question = waitFor(QStringLiteral("confirmationDialog"));
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Revoke Desk"));
        // The advice tile is the warning: expected with "d1" alone, absent once "d2" is there.
        EXPECT_EQ(question->findChild<AdviceTile*>() != nullptr, only) << only;
        question->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        // The question must be gone and the events handled before the toasts are read, or a late
        // toast would be missed.
        spinUntil([&] { return find(QStringLiteral("confirmationDialog")) == nullptr; });
        QCoreApplication::processEvents();
        EXPECT_TRUE(toastTexts().isEmpty()) << "a cancelled revocation says nothing";
        // Each round builds its own view, so the first must not stay beside the second.
        delete list;
    }
}

TEST_F(ProDeviceMenusTest, ARenameStartsFromTheCurrentNameAndAFailureNeverShowsTheServersReason)
{
    showList({device("d1", "Desk")});
    menuOf("d1")[0]->trigger();
    auto* dialog = waitFor(QStringLiteral("textEditionDialog"));
    ASSERT_NE(dialog, nullptr);
    auto* field = dialog->findChild<FreezeSafeTextFormField*>(QStringLiteral("textEditionField"));
    EXPECT_EQ(field->text(), QStringLiteral("Desk"));
    EXPECT_EQ(field->lineEdit()->accessibleName(), QStringLiteral("Type new device name"));
    field->setText(QStringLiteral("Office"));
    dialog->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
    // No professional vault is open here: the organisation cannot be asked.
    spinUntil([&] { return !toastTexts().isEmpty(); });
    // The toast ends with a general sentence in place of the reason.
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Cannot rename device : An error occured.")});

    // Without this the next wait would end at once on the rename's toast.
    ToastHost::current()->clearAll();
    menuOf("d1")[1]->trigger();
    waitFor(QStringLiteral("confirmationDialog"))->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    spinUntil([&] { return !toastTexts().isEmpty(); });
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Cannot revoke Desk")});
}

}  // namespace
}  // namespace tessaly
