// Server replies: the first byte picks a status, the rest is the body. The personal server's and
// the organisation server's reply readers, and the records read from replies, read the body or
// refuse it with the decoding errors or an exception of the app's own; none shows more of the
// body than its masked excerpt.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/format_exception.h"
#include "core/json_read.h"
#include "fuzz/fuzz_support.h"
#include "model/exceptions/tessaly_exception.h"
#include "model/perso/perso_vault_events_response.h"
#include "model/server/app_version_informations.h"
#include "model/server/device_access_request.h"
#include "model/server/device_password_backup_public_key.h"
#include "model/server/device_status.h"
#include "model/server/emergency_message.h"
#include "model/server/password_challenge.h"
#include "model/server/physical_data_transfer.h"
#include "model/server/pro_authorized_device.h"
#include "model/server/pro_config_response.h"
#include "model/server/pro_public_keys_response.h"
#include "platform/api/personal/personal_server_reply.h"
#include "platform/api/pro/pro_api_replies.h"

namespace {

using namespace tessaly;

// Includes both sides of the 2xx limit (299 and 300) and two values that are no HTTP status, 0 and
// -1.
constexpr int kStatuses[] = {200, 201, 204, 299, 300, 301, 400, 401, 403, 404, 409, 429, 500, 503, 0, -1};

// The reader must return a value, because attempt wraps its result in an optional. Callers with
// nothing to return therefore end in a comma and 0.
template <class Read>
void refusedOrRead(Read read)
{
    (void)fuzz::attempt<JsonReadError, FormatException, TessalyException>(read);
}

}  // namespace

// Each reader has its own refusedOrRead, so a refusal by one does not keep the next from running
// on the same reply.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The status byte must exist: without this check data[0] would be read out of bounds and size
    // - 1 would wrap around.
    if (size == 0) return 0;
    TessalyApiResponse response;
    response.url = "https://server.example/api/endpoint";
    // With sixteen statuses, a first byte of 20 gives index 4, which is status 300.
    response.statusCode = kStatuses[data[0] % std::size(kStatuses)];
    response.reasonPhrase = std::to_string(response.statusCode);
    response.body = std::string(fuzz::text(data + 1, size - 1));
    (void)response.toString();

    using personal_server::Refusal;
    const personal_server::Refusals all = {
        Refusal::deprecatedApp,       Refusal::deviceRevoked,       Refusal::revoked,
        Refusal::contactRelationshipRevoked, Refusal::pendingInvitation, Refusal::sharedVaultAccessRevoked,
        Refusal::sharedVaultMissing,  Refusal::cannotSelfAcceptInvitation, Refusal::invitationBadSyncId,
        Refusal::transferBadSyncId,   Refusal::transferExpired,     Refusal::transferAlreadyConsumed,
        Refusal::transferBadSyncCode,
    };
    refusedOrRead([&] { return personal_server::readBody(response, all); });
    // The same reply goes through all three readings, so one input tries its status and body
    // against each rule.
    for (const auto reading : {personal_server::BodyReading::outside2xx, personal_server::BodyReading::from300,
                               personal_server::BodyReading::nonEmpty}) {
        refusedOrRead([&] { return (personal_server::checkReply(response, reading, all), 0); });
    }
    refusedOrRead([&] { return pro_api::objectOrNothing(response); });
    // The comma fixes the order: the refusal check runs only if the not-found check did not throw.
    refusedOrRead([&] { return (pro_api::throwIfNotFound(response, true), pro_api::throwIfRefused(response), 0); });
    // Called without refusedOrRead, so any exception from it is a crash. The readers that take a
    // parsed object depend on its result.
    const auto body = pro_api::objectIfDecodable(response);
    (void)deviceAccessRequestResultFromServer(response.body);
    // These two take the raw text, so they run even when the body does not decode to an object.
    refusedOrRead([&] { return PersoVaultEventsResponse::fromJson(response.body); });
    refusedOrRead([&] { return PhysicalDataTransferServerMetadata::fromJson(response.body); });
    if (!body) return 0;
    (void)pro_api::errorOf(*body);
    refusedOrRead([&] { return AppVersionInformationsDto::fromJson(*body); });
    refusedOrRead([&] {
        const DevicePasswordBackupPublicKey key = DevicePasswordBackupPublicKey::fromJson(*body);
        // A broken promise aborts the process instead of throwing, so the surrounding
        // refusedOrRead cannot swallow it.
        fuzz::require(DevicePasswordBackupPublicKey::fromJson(key.toJson()) == key, "a key reads back as itself");
        return 0;
    });
    refusedOrRead([&] {
        // Converting the message and reading it back from its own JSON share one lambda, so a
        // refusal at either step is accepted like one from the first read.
        const EmergencyMessageDto message = EmergencyMessageDto::fromJson(*body);
        (void)EmergencyMessage::fromDTO(message);
        return EmergencyMessageDto::fromJson(message.toJson());
    });
    refusedOrRead([&] { return EmergencyMessageResponseDto::fromJson(*body); });
    refusedOrRead([&] { return DeviceStatus::fromResponses({DeviceSyncStatusResponse::fromMap(*body)}); });
    refusedOrRead([&] { return PasswordChallenge::fromMap(*body); });
    refusedOrRead([&] { return ProAuthorizedDevice::fromMap(*body); });
    refusedOrRead([&] { return ProConfigResponse::fromJson(*body); });
    refusedOrRead([&] { return ProPublicKeysResponse::fromMap(*body); });
    // The same record as read from the raw text above, this time from the object already parsed.
    refusedOrRead([&] { return PersoVaultEventsResponse::fromMap(*body); });
    return 0;
}
