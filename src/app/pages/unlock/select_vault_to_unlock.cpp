/*
 * Builds the unlock request out of the interface's own dialogs, pages and toasts, hands it to the
 * unlock story and waits for that story to end. Control comes back here through the callbacks: the
 * password prompt turns the story's request into dialog options, and its forgotten password link
 * leads to a page or to a further story, according to the kind of vault. The story decides when a
 * callback runs, so the ones built here capture values and no references.
 */
#include "app/pages/unlock/select_vault_to_unlock.h"

#include <optional>
#include <utility>

#include <QCoreApplication>

#include "app/pages/creation/recover_vault_pages.h"
#include "app/pages/master_password/create_master_password_page.h"
#include "app/pages/pro_password/pro_vault_reset_password_screen.h"
#include "app/pages/pro_recovery/pro_vault_fallback_recovery_page.h"
#include "app/pages/pro_setup/pro_setup_pages.h"
#include "app/pages/unlock/password_dialog.h"
#include "app/pages/unlock/unlock_texts.h"
#include "app/shell/navigator.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/pro/pro_password_reset_stories.h"
#include "vaults/unlock/unlock_story.h"

namespace tessaly {
namespace {

// Looks up the root navigator at each call, because the callbacks that end here run later than the
// code that builds them.
void pushUnlockPage(QWidget* page)
{
    if (Navigator* navigator = Navigator::root()) navigator->push(page);
}

// Where "Forgotten password?" leads for this vault. An organisation with single sign-on (as its
// server says when the link is pressed) resets a backed-up password through its identity
// provider, without leaving the vault list.
std::optional<std::function<void()>> forgottenPasswordRoute(const PasswordPromptRequest& request)
{
    // Copied out because the returned callbacks outlive this call while request is only a
    // reference. The order of the tests matters: a vault that is not pro gets
    // ForgottenPasswordScreen whatever hasProMasterPasswordBackup says.
    const std::int64_t index = request.vaultIndex;
    if (!request.isPro) return [index] { pushUnlockPage(new ForgottenPasswordScreen(index)); };
    if (!request.hasProMasterPasswordBackup) return [index] { pushUnlockPage(new ProVaultFallbackRecoveryPage(index)); };
    return [index] {
        ForgottenProPasswordRequest forgotten;
        forgotten.vaultIndex = index;
        forgotten.withSingleSignOn = [](ProVaultPublicDescription vault) {
            // Read before the move: the evaluation order of arguments is unspecified, so taking
            // the index inside the same call could find vault already moved from.
            const std::int64_t vaultIndex = vault.index();
            storyResetMasterPasswordWithSSO(proVaultResetCallbacks(vaultIndex), std::move(vault));
        };
        forgotten.withEmailCode = [index] { openProVaultResetPasswordScreen(index); };
        storyForgottenProMasterPassword(std::move(forgotten));
    };
}

// Takes the request by value, so that it lives in the coroutine frame for as long as the dialog is
// awaited.
QCoro::Task<std::optional<std::string>> askUnlockPassword(PasswordPromptRequest request)
{
    PasswordDialogOptions options;
    options.title = QCoreApplication::translate("selectVaultToUnlock", "Connect");
    for (const std::string& descriptor : request.vaultDescriptors)
        options.vaultNameDescriptors.push_back(QString::fromStdString(descriptor));
    options.onCheckPassword = request.onCheckPassword;
    if (request.canShowForgotten) {
        if (std::optional<std::function<void()>> route = forgottenPasswordRoute(request))
            options.onForgotPasswordPressed = std::move(*route);
    }
    auto asking = showPasswordDialog(Navigator::root(), std::move(options));
    const std::optional<QString> password = co_await std::move(asking);
    // No password goes back as nullopt, which stays distinct from an empty string.
    if (!password) co_return std::nullopt;
    co_return password->toStdString();
}

QCoro::Task<std::optional<std::string>> askUnlockNewMasterPassword(bool)
{
    auto asking = askNewMasterPassword(true);
    co_return co_await std::move(asking);
}

}  // namespace

QCoro::Task<> selectVaultToUnlock(VaultPublicDescription vault, std::function<void()> onSuccess)
{
    UnlockStoryRequest request;
    request.description = std::move(vault);
    // Translated when the unlock starts and stored as plain strings, whereas the dialog title and
    // the error toasts are translated when they are shown.
    request.unlockTitle = QCoreApplication::translate("selectVaultToUnlock", "Unlock vault").toStdString();
    request.cancelLabel = QCoreApplication::translate("selectVaultToUnlock", "Cancel").toStdString();
    request.askPassword = askUnlockPassword;
    request.askNewMasterPassword = askUnlockNewMasterPassword;
    request.showEmailConfirmation = [](std::int64_t vaultIndex) { pushUnlockPage(new EmailConfirmationScreen(vaultIndex)); };
    request.onError = [](UiStoryOnSelectVaultForUnlockErrors error) { TessalyNotifications::error(unlockErrorText(error)); };
    request.onUnlocked = std::move(onSuccess);
    auto unlocking = storyOnSelectVaultForUnlock(std::move(request));
    co_await std::move(unlocking);
}

}  // namespace tessaly
