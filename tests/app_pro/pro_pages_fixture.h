/*
 * Runs the real main window over the colleagues' vaults, so that tests drive pages by finding
 * widgets by object name, clicking them and waiting for what appears. Setup shows the window and
 * runs the startup on it before a test pushes pages; teardown waits for loading to end and
 * destroys the window before the vaults below it. Nearly all helpers poll through spinUntil, which
 * keeps the event loop turning while tasks and animations finish. Toasts are kept in a recorder,
 * so a test can check one after it has left the screen.
 */
#pragma once

// Professional colleagues of one organisation with the app's window on top: its navigator, its
// toasts recorded as they show, and helpers that click and type as a user would.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "app/pages/vault/vault_page.h"
#include "app/shell/main_window.h"
#include "app/shell/navigator.h"
#include "app/shell/startup.h"
#include "../app/app_test_support.h"
#include "pro_shared_vaults_fixture.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/vaults/current_vault.h"
#include "support/run_task.h"
#include "support/toast_recorder.h"
#include "ui/widgets/toasts/toast_host.h"

namespace tessaly::testing {

class ProPagesTest : public ProSharedVaultsTest {
protected:
    void SetUp() override
    {
        ProSharedVaultsTest::SetUp();
        window = std::make_unique<MainWindow>();
        window->resize(700, 800);
        window->show();
        // A failed startup is fatal here, and googletest then skips the test body.
        ASSERT_TRUE(runTask(runStartup(window.get(), shellOnlyStartup())));
        ToastHost::current()->setTimeScale(1000);
    }
    void TearDown() override
    {
        // A task still loading could reach for the window, so it is destroyed once loading is
        // over.
        spinUntil([] { return !loadingStateNotifier().value().isLoading; });
        window.reset();
        ProSharedVaultsTest::TearDown();
    }

    Navigator& navigator() const { return *window->navigator(); }
    QString topPage() const { return navigator().top() ? navigator().top()->objectName() : QString(); }

    template <class T = QWidget>
    T* waitFor(const QString& name)
    {
        // findChild gives the first widget of that name, so a hidden one found first keeps this
        // waiting. Tests that expect several of a name go through findChildren instead.
        spinUntil([&] {
            T* widget = window->findChild<T*>(name);
            return widget && widget->isVisible();
        });
        return window->findChild<T*>(name);
    }
    void click(QAbstractButton* button)
    {
        // A failed assertion leaves this helper, not the calling test.
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void click(const QString& name) { click(waitFor<QAbstractButton>(name)); }
    void type(QLineEdit* field, const QString& text) { typeOver(field, text); }
    // Answers the confirmation dialog on screen with its confirm or cancel button; its message.
    QString answerConfirmation(bool confirm)
    {
        QWidget* dialog = waitFor(QStringLiteral("confirmationDialog"));
        // The message is read before the click, since the dialog is gone by the time this returns.
        const QString message = dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text();
        dialog->findChild<QAbstractButton*>(confirm ? QStringLiteral("confirmButton") : QStringLiteral("cancelButton"))->click();
        spinUntil([&] { return window->findChild<QWidget*>(QStringLiteral("confirmationDialog")) == nullptr; });
        return message;
    }
    void waitForToast(const QString& text)
    {
        // Looks at the toasts recorded so far, so a text already shown earlier in the test ends
        // the wait at once.
        spinUntil([&] { return toastsShown.texts.contains(text); });
    }
    // The vault page of that vault, made current, once the synchronisation it starts has ended.
    void openVaultPage(const ProVaultOrchestrator& vault)
    {
        setCurrentVault(vault.vaultIndex(), true);
        bool synchronising = false;
        // Before the page starts its synchronisation the state is already "not syncing", so
        // waiting for that alone would end too early. The subscription is made before the push so
        // that the start is not missed.
        const auto watching = synchronizationState().subscribe([&synchronising] {
            if (synchronizationState().value() == SyncState::syncing) synchronising = true;
        });
        navigator().push(new VaultScreen(false, false));
        spinUntil([&synchronising] { return synchronising && synchronizationState().value() != SyncState::syncing; },
                  std::chrono::seconds(30));
    }
    void settle()
    {
        spinUntil([] { return !loadingStateNotifier().value().isLoading; });
        // One more turn of the event loop lets already queued events run.
        QTest::qWait(0);
    }

    std::unique_ptr<MainWindow> window;
    ToastRecorder toastsShown;
};

}  // namespace tessaly::testing
