/*
 * Builds a support message from the form's fields, the device metadata, the recent logs and the
 * vault concerned, then posts it through the application's API. The public story shows the loader,
 * hands the request to the sending coroutine and waits for its outcome. A throw at any point of
 * the sending becomes a failed attempt, which picks the callback to run.
 */
#include "stories/support/contact_support_story.h"

#include <utility>

#include "core/error_reporter_interface.h"
#include "model/vault_list/device_metadata.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/app_version/app_version.h"
#include "platform/async/attempt.h"
#include "platform/files/device_uuid_persistor.h"
#include "platform/log/local_logger.h"
#include "state/app/loading_state.h"
#include "platform/native/device_metadata_service.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {
namespace {

QCoro::Task<> sendSupportRequest(ContactSupportStoryRequest request)
{
    const DeviceMetadata device = co_await getDeviceMetadataWithCache();
    ContactSupportRequest body;
    body.appVersionWithBuildNumber = getAppVersionWithBuildNumber();
    body.logs = co_await LocalLogger::getLogsLimited();
    body.isPro = !vaultListOrchestrator().proVaults().empty();
    // The index is looked up as a professional vault first and as a personal one second. When
    // neither lookup finds a vault, the message still goes out, just without vault details.
    if (request.vaultIndex) {
        if (const auto pro = proVault(*request.vaultIndex)) {
            const ProVaultPublicDescription description = pro->description();
            body.bankName = description.config().bankName;
            body.serverUrl = description.serverUrl();
        } else if (const auto perso = personalVault<PersoVaultOrchestrator>(*request.vaultIndex)) {
            body.persoVaultUuid = perso->syncID();
        }
    }
    body.osNameAndVersion = device.osNameAndVersion;
    body.deviceType = device.deviceType;
    body.deviceName = device.deviceName;
    body.installType = device.installType;
    body.deviceUUID = co_await DeviceUUIDPersistor::get();
    body.emailObject = std::move(request.subject);
    body.emailAddress = std::move(request.emailAddress);
    body.emailMessage = std::move(request.message);
    co_await tessalyApi()->contactSupport(std::move(body));
}

}  // namespace

QCoro::Task<> storySendContactSupport(ContactSupportStoryRequest request)
{
    errorReporter().addLog("storySendContactSupport");
    showLoader();
    // The callbacks are copied out before the request is moved into the sending coroutine: a
    // moved-from std::function has unspecified contents and could not be relied on afterwards.
    auto onFailure = request.onFailure;
    auto onSuccess = request.onSuccess;
    const Attempt<> sent = co_await attempt(sendSupportRequest(std::move(request)));
    hideLoader();
    if (sent.failed()) {
        if (onFailure) onFailure();
    } else if (onSuccess) {
        onSuccess();
    }
}

}  // namespace tessaly
