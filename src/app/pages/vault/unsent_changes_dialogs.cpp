/*
 * Shows the dialogs about changes that never reached the server: a question before a lock or a
 * quit, and messages about changes already lost. The widget a dialog opens over is held in a
 * QPointer and tested first, since it may be gone by the time a story calls back.
 * installUnsentChangesQuestions() ties this to the main window: it sets the quit guard and starts
 * the messages about earlier losses, which come one after the other.
 */
#include "app/pages/vault/unsent_changes_dialogs.h"

#include <functional>

#include <QCoreApplication>

#include "platform/async/attempt.h"

#include "app/shell/main_window.h"
#include "ui/l10n/exception_messages.h"
#include "ui/widgets/banners/notices.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "vaults/initialize/vault_page_stories.h"
#include "vaults/pro/pro_device_stories.h"

namespace tessaly {

QCoro::Task<bool> confirmLosingUnsentChanges(QPointer<QWidget> context, LeavingWithUnsentChanges leaving)
{
    // With nothing left to ask over, the question counts as refused, so the caller gets false and
    // not a silent consent.
    if (!context) co_return false;
    const DialogLabel cancel{dialogButtonText(QCoreApplication::translate("UnsentChangesDialogs", "Cancel"))};
    // Leaving loses the changes for good.
    const DialogLabel confirm{dialogButtonText(leaving == LeavingWithUnsentChanges::lock
                                                   ? QCoreApplication::translate("UnsentChangesDialogs", "Lock")
                                                   : QCoreApplication::translate("UnsentChangesDialogs", "Quit")),
                              DialogTone::destructive};
    auto asking = showConfirmationDialog(context, cancel, OfflineWarning::consequence(), confirm,
                                         OfflineWarning::heading());
    co_return co_await std::move(asking);
}

QCoro::Task<> tellLostUnsentChanges(QPointer<QWidget> context, ProVaultPublicDescription vault)
{
    if (!context) co_return;
    const QString message =
        QCoreApplication::translate("UnsentChangesDialogs", "Your changes in %1 (%2) could not be sent to your organisation's server before the vault locked, and were not saved.")
            .arg(QString::fromStdString(vault.config().bankName), QString::fromStdString(vault.email()));
    auto telling = showInformationDialog(context, message,
                                         QCoreApplication::translate("UnsentChangesDialogs", "Changes not saved"));
    co_await std::move(telling);
}

QCoro::Task<> tellChangesLostAtDeactivation(QPointer<QWidget> context, RevokedByAdminException deactivated)
{
    if (!context) co_return;
    // In the words of the synchronisation that found it.
    auto telling = showInformationDialog(context, exceptionMessageOrGeneric(std::make_exception_ptr(deactivated)),
                                         QCoreApplication::translate("UnsentChangesDialogs", "Changes not saved"));
    co_await std::move(telling);
}

namespace {

QCoro::Task<bool> confirmQuit(QPointer<MainWindow> window)
{
    // The story receives the question as a callback, so the dialog opens when the story calls it
    // and not before.
    ConfirmLosingUnsentChanges confirm = [window]() -> QCoro::Task<bool> {
        // Quit from the tray: the question needs the window in sight.
        if (window && !window->isVisible()) window->showNormal();
        // The window is looked up again at this point: if it is gone, the context is null and the
        // answer is false.
        auto asking = confirmLosingUnsentChanges(QPointer<QWidget>(window.data()), LeavingWithUnsentChanges::quit);
        co_return co_await std::move(asking);
    };
    co_return co_await storyConfirmQuit(std::move(confirm));
}

QCoro::Task<> tellLostUnsentChangesOnce(QPointer<MainWindow> window)
{
    std::function<QCoro::Task<>(ProVaultPublicDescription)> tell = [window](ProVaultPublicDescription vault) {
        return tellLostUnsentChanges(QPointer<QWidget>(window.data()), std::move(vault));
    };
    co_await attempt(storyTellLostUnsentChanges(std::move(tell)), "tellLostUnsentChanges");
}

QCoro::Task<> tellChangesLostAtDeactivationOnce(QPointer<MainWindow> window)
{
    // The vault is left unused because the message is made from the exception alone.
    std::function<QCoro::Task<>(ProVaultPublicDescription, RevokedByAdminException)> tell =
        [window](ProVaultPublicDescription, RevokedByAdminException deactivated) {
            return tellChangesLostAtDeactivation(QPointer<QWidget>(window.data()), std::move(deactivated));
        };
    co_await storyTellChangesLostAtDeactivation(std::move(tell));
}

// One dialog after the other.
QCoro::Task<> tellWhatEarlierRunsLost(QPointer<MainWindow> window)
{
    // The second story starts after the first task has finished, which keeps the two dialogs from
    // being open together.
    co_await tellLostUnsentChangesOnce(window);
    co_await tellChangesLostAtDeactivationOnce(window);
}

}  // namespace

void installUnsentChangesQuestions(MainWindow* window)
{
    // Both the guard and the running task hold the window weakly, so neither is left with a
    // dangling pointer once it is destroyed.
    QPointer<MainWindow> guard(window);
    window->setQuitGuard([guard] { return confirmQuit(guard); });
    // This task is not awaited: a QCoro task starts at once and runs on after its handle is
    // dropped, so the function returns while a message may still be open.
    tellWhatEarlierRunsLost(guard);
}

}  // namespace tessaly
