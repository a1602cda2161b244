/*
 * Wires the program together: installAppHooks fills the hook tables of other layers, and
 * appStartupBody describes what start-up builds. The body only holds callables, one making the
 * root page and one that, given the window, creates the services, then the vault pages and the
 * links. The hooks go in first, so that they are in place when those callables run.
 */
#include "app/shell/app_bootstrap.h"

#include <memory>
#include <string>

#include <QString>
#include <QTimer>
#include <qcorotimer.h>

#include "app/pages/links/app_links_hub.h"
#include "app/pages/shamir/shamir_approval_page.h"
#include "app/pages/vault_list/vault_list_page.h"
#include "app/services/app_services_wrapper.h"
#include "app/services/app_story_hooks.h"
#include "app/shell/main_window.h"
#include "app/shell/navigator.h"
#include "browser/pairing/browser_extension_config_stories.h"
#include "host/session_lock_watching.h"
#include "platform/sso/sso.h"
#include "state/app/loading_state.h"
#include "state/credentials/element_lists.h"
#include "stories/strength/password_strength.h"
#include "stories/websites/perso_websites.h"
#include "ui/desktop/session_lock_watcher.h"
#include "ui/desktop/toolkit_desktop.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/pro/pro_shared_vault_orchestrator_interface.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly {

namespace {

// Back to the vault list, completed once the frame after it was drawn.
QCoro::Task<> returnToVaultListBeforeRevokedVaultGoes()
{
    Navigator* navigator = Navigator::root();
    if (!navigator) co_return;
    navigator->popToRoot();
    // Lives in the coroutine's frame across the wait; the zero timeout gives the event loop a turn
    // to show the list before the caller goes on.
    QTimer frame;
    frame.setSingleShot(true);
    frame.start(0);
    co_await frame;
}

}  // namespace

void installAppHooks()
{
    installToolkitDesktop();
    setSessionLockWatching(watchDesktopSessionLocks);
    setPasswordStrengthEstimator(std::make_shared<ZxcvbnPasswordStrengthEstimator>());
    setPersoWebsitesProvider([] { return persoWebsites(); });
    installAppStoryHooks();
    registerShamirApprovalPage();
    // The text must be UTF-8, which is what QString::fromStdString expects.
    vaultAppHooks().showErrorToast = [](std::string text) { TessalyNotifications::error(QString::fromStdString(text)); };
    BrowserExtensionConfigStories::installProVaultHooks();
    SSO::setLoaderHider(hideLoader);
    proVaultOrchestrationHooks().onProVaultRevokedUIEffect = returnToVaultListBeforeRevokedVaultGoes;
}

StartupBody appStartupBody()
{
    StartupBody body;
    // A factory, so the page is built when start-up asks for it, not here.
    body.rootPage = [] { return new VaultListScreen; };
    body.installServices = [](MainWindow& shown) {
        new AppServicesWrapper(&shown);
        installVaultPages();
        useAppLinks(&shown);
    };
    return body;
}

}  // namespace tessaly
