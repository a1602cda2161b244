// The devices tab of an open professional vault: the button that lets another device enrol.
#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>

#include "app/pages/vault/devices/pro_device_list.h"
#include "pro_pages_fixture.h"
#include "state/devices/pro_devices.h"
#include "state/vaults/current_vault.h"

namespace tessaly::testing {
namespace {

// The view is placed straight on the window rather than reached through the navigator, so the
// state it reads is set by the test and reset here.
class ProDeviceListPageTest : public ProPagesTest {
protected:
    void TearDown() override
    {
        // The view is a child of the window and goes before it. If the test stopped before
        // creating it, the pointer is null and the delete does nothing.
        delete list;
        resetProDevices();
        currentVault().setValue(std::nullopt);
        ProPagesTest::TearDown();
    }

    QPointer<ProDeviceListView> list;
};

TEST_F(ProDeviceListPageTest, ConnectANewDeviceShowsTheVaultsSetUpAddressToScanOrCopy)
{
    currentVault().setValue(CurrentVault{alice->description().index(), true});
    // The list is marked as loaded by hand, since the test starts no load itself.
    isLoadingProDevicesNotifier().setValue(false);
    list = new ProDeviceListView(window.get());
    list->resize(600, 500);
    list->show();
    auto* button = waitFor<QToolButton>(QStringLiteral("connectNewDeviceButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Connect a new device"));
    // At the bottom right, over the list.
    EXPECT_EQ(button->geometry().right(), list->width() - 17);
    // QRect::bottom() is the last row inside the rectangle: in a list 500 high it is 483 while the
    // list's own last row is 499, which leaves a margin of 16 pixels. The width works alike, 583
    // against 599.
    EXPECT_EQ(button->geometry().bottom(), list->height() - 17);
    click(button);
    QWidget* dialog = waitFor(QStringLiteral("urlDialog"));
    ASSERT_NE(dialog, nullptr);
    const QString url = QString::fromStdString(alice->description().serverUrl());
    // An empty address would equal an empty label, so it is ruled out first.
    EXPECT_FALSE(url.isEmpty());
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("urlText"))->text(), url);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Connect a new device"));
    dialog->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click();
    spinUntil([&] { return window->findChild<QWidget*>(QStringLiteral("urlDialog")) == nullptr; });
}

}  // namespace
}  // namespace tessaly::testing
