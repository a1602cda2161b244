/*
 * Drives real Qt windows through the installed toolkit desktop and checks both the window's own
 * state and the value of the global app visibility notifier. The tests share that notifier, the
 * listener, the app window and the desktop, so the fixture resets them around each test. A test
 * lends its local window to setAppWindow or to the listener's start, then acts on it. Effects that
 * come through the window system are waited for by turning the event loop.
 */
#include <vector>

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QWindow>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/native/desktop.h"
#include "state/app/app_visibility.h"
#include "support/run_task.h"
#include "ui/desktop/app_visibility_listener.h"
#include "ui/desktop/toolkit_desktop.h"

namespace tessaly {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::runTask;
using testing::spinUntil;

// The app window through the desktop the app installs.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installToolkitDesktop();
        // The notifier is global; starting from false means that a true seen later was set during
        // the test.
        isAppVisibleNotifier().setValue(false);
    }

    void TearDown() override
    {
        // The test's local window is already destroyed when this runs, so the global listener and
        // the app window must let go of it before the next test.
        appVisibilityListener().start(nullptr);
        setAppWindow(nullptr);
        setDesktop(nullptr);
    }
};

TEST_F(DesktopTest, FocusShowsRestoresAndActivatesTheWindow)
{
    focusAppWindow();  // no window yet: nothing happens
    QWindow window;
    window.resize(200, 100);
    setAppWindow(&window);
    focusAppWindow();
    EXPECT_TRUE(window.isVisible());
    spinUntil([&] { return QGuiApplication::focusWindow() == &window; });

    window.showMinimized();
    focusAppWindow();
    EXPECT_FALSE(window.windowStates() & Qt::WindowMinimized);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(DesktopTest, MinimisingOrClosingHidesTheAppAndFocusShowsItAgain)
{
    QWindow window;
    window.show();
    appVisibilityListener().start(&window);
    EXPECT_TRUE(isAppVisibleNotifier().value());

    window.showMinimized();
    spinUntil([] { return !isAppVisibleNotifier().value(); });

    // sendEvent delivers at once, without the window system, so the value can be checked on the
    // next line. Nothing has restored the window yet: the focus event alone must bring the value
    // back.
    QFocusEvent focus(QEvent::FocusIn);
    QCoreApplication::sendEvent(&window, &focus);
    EXPECT_TRUE(isAppVisibleNotifier().value());

    // Restoring or moving the window changes nothing by itself.
    window.showNormal();
    QCoreApplication::processEvents();
    window.setPosition(10, 10);
    QCoreApplication::processEvents();
    EXPECT_TRUE(isAppVisibleNotifier().value());

    QCloseEvent close;
    QCoreApplication::sendEvent(&window, &close);
    EXPECT_FALSE(isAppVisibleNotifier().value());
}

TEST_F(DesktopTest, StartingWithAMinimisedWindowCountsAsHidden)
{
    QWindow window;
    window.showMinimized();
    // Set after minimising, so that the false expected below must come from start looking at the
    // window's state.
    isAppVisibleNotifier().setValue(true);
    appVisibilityListener().start(&window);
    EXPECT_FALSE(isAppVisibleNotifier().value());
}

TEST_F(DesktopTest, WindowsHelloFixHidesAndShowsTheWindow)
{
    std::vector<bool> visibility;  // before the window, which still reports while it dies
    QWindow window;
    window.show();
    appVisibilityListener().start(&window);
    QObject::connect(&window, &QWindow::visibleChanged, [&](bool visible) { visibility.push_back(visible); });
    // The app counts as visible all along: hiding is not closing.
    std::vector<bool> appVisible;
    // Declared after the vector its callback fills, so it is destroyed first.
    const Subscription watching =
        isAppVisibleNotifier().subscribe([&] { appVisible.push_back(isAppVisibleNotifier().value()); });

    runTask(hackFixWindowsTextInputWritabilityAfterWindowsHello());

    EXPECT_THAT(visibility, ElementsAre(false, true));
    EXPECT_TRUE(window.isVisible());
    EXPECT_THAT(appVisible, IsEmpty());
    EXPECT_TRUE(isAppVisibleNotifier().value());
    // Without a window, or without a desktop, there is nothing to do.
    appVisibilityListener().start(nullptr);
    runTask(hackFixWindowsTextInputWritabilityAfterWindowsHello());
    appVisibilityListener().start(&window);
    setDesktop(nullptr);
    runTask(hackFixWindowsTextInputWritabilityAfterWindowsHello());
    // Still the same two entries: neither of the last two runs hid or showed the window.
    EXPECT_THAT(visibility, ElementsAre(false, true));
}

}  // namespace
}  // namespace tessaly
