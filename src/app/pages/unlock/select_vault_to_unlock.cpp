#include "app/pages/unlock/select_vault_to_unlock.h"

#include <QCoreApplication>

#include "app/pages/creation/recover_vault_pages.h"
#include "app/pages/master_password/create_master_password_page.h"
#include "app/pages/pro_recovery/pro_vault_fallback_recovery_page.h"
#include "app/pages/unlock/password_dialog.h"
#include "app/pages/unlock/unlock_texts.h"
#include "app/shell/navigator.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/unlock/unlock_story.h"

namespace tessaly {
namespace {

QCoro::Task<std::optional<std::string>> askUnlockPassword(PasswordPromptRequest request)
{
    PasswordDialogOptions options;
    options.title = QCoreApplication::translate("selectVaultToUnlock", "Connect");
    for (const std::string& descriptor : request.vaultDescriptors)
        options.vaultNameDescriptors.push_back(QString::fromStdString(descriptor));
    options.onCheckPassword = request.onCheckPassword;
    // The professional reset with a backup has no page yet: only the vaults without a backup
    // offer the link there, so that it never leads nowhere.
    if (request.canShowForgotten && !request.isPro) {
        options.onForgotPasswordPressed = [index = request.vaultIndex] {
            if (Navigator* navigator = Navigator::root()) navigator->push(new ForgottenPasswordScreen(index));
        };
    } else if (request.canShowForgotten && !request.hasProMasterPasswordBackup) {
        options.onForgotPasswordPressed = [index = request.vaultIndex] {
            if (Navigator* navigator = Navigator::root()) navigator->push(new ProVaultFallbackRecoveryPage(index));
        };
    }
    const std::optional<QString> password = co_await showPasswordDialog(Navigator::root(), std::move(options));
    if (!password) co_return std::nullopt;
    co_return password->toStdString();
}

QCoro::Task<std::optional<std::string>> askUnlockNewMasterPassword(bool)
{
    co_return co_await askNewMasterPassword(true);
}

}  // namespace

QCoro::Task<> selectVaultToUnlock(VaultPublicDescription vault, std::function<void()> onSuccess)
{
    UnlockStoryRequest request;
    request.description = std::move(vault);
    request.unlockTitle = QCoreApplication::translate("selectVaultToUnlock", "Unlock vault").toStdString();
    request.cancelLabel = QCoreApplication::translate("selectVaultToUnlock", "Cancel").toStdString();
    request.askPassword = askUnlockPassword;
    request.askNewMasterPassword = askUnlockNewMasterPassword;
    request.onError = [](UiStoryOnSelectVaultForUnlockErrors error) { TessalyNotifications::error(unlockErrorText(error)); };
    request.onUnlocked = std::move(onSuccess);
    co_await storyOnSelectVaultForUnlock(std::move(request));
}

}  // namespace tessaly
