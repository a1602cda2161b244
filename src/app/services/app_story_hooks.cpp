/*
 * Fills the hook tables through which the app's services, browser detection, the
 * forgotten-password procedure and the update prompt reach their stories. Apart from the
 * preference hooks, installed first, this only stores callables: the stories run when a hook is
 * invoked later. Where signatures differ, the lambdas adapt them, turning standard strings into Qt
 * ones or packing loose arguments into one parameter struct.
 */
#include "app/services/app_story_hooks.h"

#include <memory>
#include <string>
#include <utility>

#include <QString>

#include "app/pages/browser_setup/browser_extension_statuses.h"
#include "app/pages/settings/vault_password_page.h"
#include "app/services/app_services_wrapper.h"
#include "browser/browsers/browser_detector.h"
#include "state/engine/subscriber.h"
#include "stories/recovery/forgotten_password_procedure_stories.h"
#include "stories/messages/emergency_message_stories.h"
#include "stories/preferences/autolock_preferences.h"
#include "stories/preferences/security_preferences.h"
#include "stories/updates/app_update_stories.h"
#include "ui/widgets/dialogs/app_update_dialog.h"

namespace tessaly {

void installAppStoryHooks()
{
    installPreferenceHooks();
    // A reference, so the assignments below land in the shared table; a copy would be dropped on
    // return.
    AppServiceHooks& hooks = appServiceHooks();
    hooks.checkForAdvertizedAppUpdates = [](std::function<void(QString, QString, bool)> onUpdate) {
        auto checking = AppUpdateStories::checkForAdvertizedAppUpdates(
            [onUpdate](std::string current, std::string expected, bool isBlocking) {
                onUpdate(QString::fromStdString(current), QString::fromStdString(expected), isBlocking);
            });
    };
    hooks.stopCheckingForAppUpdates = [] { AppUpdateStories::stopCheckingForAppUpdates(); };
    hooks.launchEmergencyMessagePeriodicFetch = [] {
        auto launching = EmergencyMessageStories::launchEmergencyMessagePeriodicFetch();
    };
    hooks.pauseEmergencyMessagePeriodicFetch = [] { EmergencyMessageStories::pauseEmergencyMessagePeriodicFetch(); };
    hooks.useVaultClipboardPreference = [] {
        // Follows the current vault for the rest of the run.
        static std::unique_ptr<VaultClipboardPreference> follower;
        // Static inside the hook, so it outlives the call; a second call builds the new follower
        // before the old one is destroyed.
        follower = useVaultClipboardPreference();
    };
    setBrowserDetectionHooks({
        .useAvailableBrowsers =
            [](Subscriber* subscriber) {
                // A null subscriber just gets the list as it stands; any other is registered
                // first, and so hears of later changes.
                if (subscriber) subscriber->listen(availableBrowserListNotifier());
                return availableBrowserListNotifier().value();
            },
        .loadAvailableBrowsers = [] { return storyLoadAvailableBrowsers(); },
    });
    setForgottenPasswordProcedureStories({
        .activate =
            [](ForgottenPasswordProcedureStories::OnError onError, std::function<void()> onSuccess,
               std::function<QCoro::Task<std::optional<std::string>>()> chooseContact) {
                return storyActivatForgottenPasswordProcedure(
                    {std::move(onError), std::move(onSuccess), std::move(chooseContact)});
            },
        .deactivate =
            [](std::string contactRelationshipID, ForgottenPasswordProcedureStories::OnError onError,
               std::function<void()> onSuccess, std::function<QCoro::Task<bool>()> confirm,
               ForgottenPasswordProcedureStories::OnError onDeactivatedNotSynchronised) {
                // Filled by position: onError and onDeactivatedNotSynchronised share a type, so
                // swapping them would still compile and report the wrong outcome.
                return storyDeactivatForgottenPasswordProcedure({std::move(contactRelationshipID), std::move(onError),
                                                                 std::move(onSuccess), std::move(confirm),
                                                                 std::move(onDeactivatedNotSynchronised)});
            },
    });
    setAppUpdateRunner([](std::function<void()> onStarted, std::function<void(UpdateEndStatus)> onEnd) {
        // doUpdate takes the end callback first, the reverse of the runner's own parameters.
        return AppUpdateStories::doUpdate(std::move(onEnd), std::move(onStarted));
    });
}

}  // namespace tessaly
