// The vault synchronisation and personal shared vault endpoints of the personal server client.

#include <charconv>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "core/format_exception.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/api/personal/personal_server_reply.h"
#include "platform/api/personal/tessaly_api.h"

namespace tessaly {

using namespace personal_server;

namespace {

// Turns a JSON object key, which is text by nature, back into the number of a queued event. The
// whole key must be a decimal number that fits 64 bits: "12" and "+12" both give 12, while "",
// "+", "12a", " 12" and "99999999999999999999" throw FormatException.
std::int64_t parseTemporaryId(const std::string& key)
{
    std::string_view digits = key;
    // std::from_chars accepts a leading minus but not a plus, so one plus is dropped first.
    // Without this "+12" would be rejected; "++12" still is.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character it cannot use and reports no error for what came
    // before. For "12a" it yields 12 with end at the "a", so only the comparison with the end of
    // the text catches the rest. Overflow is caught through error.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        throw FormatException("Invalid temporary event identifier: " + key);
    }
    return value;
}

// Reads the server's answer to an upload: each key is a temporary event id and each value the
// index reported for it. A reply of {"7": 41} gives 7 mapped to 41.
TessalyApi::InsertedEventIdsMap readInsertedEventIdsMap(const boost::json::object& body)
{
    TessalyApi::InsertedEventIdsMap inserted;
    for (const auto& [key, index] : json::read<json::MapOf<json::Integer>>(body, "insertedEventIdsMap")) {
        // A single key that does not parse throws and discards the whole map, although the server
        // has already answered the upload. Keys that parse to the same number, such as "7" and
        // "+7", share one entry, and the one visited last wins.
        inserted[parseTemporaryId(key)] = index;
    }
    return inserted;
}

// Each name both labels an upload when it is started and is checked when it is sent, so the two
// uses must keep sharing one constant.
constexpr const char* kUpdatePersoVaultEvents = "update-perso-vault-events";
constexpr const char* kUpdateSharedVaultEvents = "update-shared-vault-events";

// Adds the queued events first, under their temporary ids, and then the missing ones, under the
// event index they already have. The two kinds must go through their own add call, because only
// the first carries an id of the tempId kind.
void addAll(EventUploadText& upload, const std::vector<EncryptedEventQueueItem>& queue,
            const std::vector<EncryptedEvent>& missingEvents)
{
    for (const EncryptedEventQueueItem& item : queue) upload.addQueued(item.tempId, item.encryptedData);
    for (const EncryptedEvent& event : missingEvents) upload.addMissing(event.eventIndex, event.encryptedData);
}

// Stops an upload started for one kind of vault from being sent as the other. Passing the result
// of startSharedVaultEventsUpload to updatePersoVaultEvents throws "An upload for
// update-shared-vault-events sent to update-perso-vault-events". It is a logic_error because the
// caller's code is at fault, not the server.
void requireEndpoint(const EventUploadText& upload, std::string_view endpoint)
{
    if (upload.endpoint() != endpoint) {
        throw std::logic_error("An upload for " + upload.endpoint() + " sent to " + std::string(endpoint));
    }
}

}  // namespace

// Despite its name this posts to create-perso-vault, so it should not be taken for a plain lookup
// that can be repeated without effect.
QCoro::Task<std::string> TessalyApi::getVaultSyncID(std::string syncAuthCode) const
{
    auto request = post("create-perso-vault", {{"syncAuthCode", syncAuthCode}}, ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    co_return json::read<json::Text>(readBody(response, {Refusal::deprecatedApp, Refusal::deviceRevoked}),
                                     "vaultSyncId");
}

// lastEventIndex comes before deviceIndex here, but after it in updateDeviceSyncStatus. Both are
// 64-bit integers, so the compiler does not catch a swap: for device 2 at event 40, this call ends
// in 40, 2 and the other has 2, 40.
QCoro::Task<PersoVaultEventsResponse> TessalyApi::getPersoVaultEvents(std::string vaultSyncId, std::string syncAuthCode,
                                                                      std::int64_t lastEventIndex,
                                                                      std::int64_t deviceIndex) const
{
    auto request = post("get-perso-vault-events",
                        {{"vaultSyncId", vaultSyncId},
                         {"syncAuthCode", syncAuthCode},
                         {"deviceIndex", deviceIndex},
                         {"lastEventIndex", lastEventIndex}},
                        ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    co_return PersoVaultEventsResponse::fromMap(readBody(response, {Refusal::deprecatedApp, Refusal::deviceRevoked}));
}

// Unlike getPersoVaultEvents, it sends neither a device index nor a last event index, so the
// request does not narrow the events. The result is a plain list taken from allEvents, not a
// PersoVaultEventsResponse.
QCoro::Task<std::vector<ServerEventResponse>> TessalyApi::getAllPersoVaultEvents(std::string vaultSyncId,
                                                                                 std::string syncAuthCode) const
{
    auto request = post("get-all-perso-vault-events", {{"vaultSyncId", vaultSyncId}, {"syncAuthCode", syncAuthCode}},
                        ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    // json::Using names the function that converts one list element, so each entry of allEvents is
    // built by ServerEventResponse::fromMap.
    co_return json::read<json::ListOf<json::Using<&ServerEventResponse::fromMap>>>(
        readBody(response, {Refusal::deprecatedApp, Refusal::deviceRevoked}), "allEvents");
}

// Convenience form for callers that hold all events in memory. It is an ordinary function, not a
// coroutine: it fills the upload at once and hands back the task of the other overload. An
// exception while filling therefore leaves the call itself and not the awaited task.
QCoro::Task<TessalyApi::InsertedEventIdsMap> TessalyApi::updatePersoVaultEvents(
    std::string vaultSyncId, std::string syncAuthCode, std::int64_t deviceIndex,
    std::vector<EncryptedEventQueueItem> queue, std::vector<EncryptedEvent> missingEvents) const
{
    EventUploadText upload = startPersoVaultEventsUpload(vaultSyncId, syncAuthCode, deviceIndex);
    addAll(upload, queue, missingEvents);
    // The upload is moved into the by-value parameter of the coroutine, whose frame then owns it,
    // so the local may go away when this function returns.
    return updatePersoVaultEvents(std::move(upload));
}

// Opens an upload holding only the identifying fields. The caller adds events to it and then
// passes it to the updatePersoVaultEvents overload that takes an upload, which allows events to be
// added piece by piece instead of first being gathered in vectors.
EventUploadText TessalyApi::startPersoVaultEventsUpload(const std::string& vaultSyncId,
                                                        const std::string& syncAuthCode,
                                                        std::int64_t deviceIndex) const
{
    return EventUploadText(
        kUpdatePersoVaultEvents,
        framed({{"vaultSyncId", vaultSyncId}, {"syncAuthCode", syncAuthCode}, {"deviceIndex", deviceIndex}}));
}

QCoro::Task<TessalyApi::InsertedEventIdsMap> TessalyApi::updatePersoVaultEvents(EventUploadText upload) const
{
    // This check comes before anything is sent, so a wrongly labelled upload never reaches the
    // server. As this is a coroutine, the exception reaches the caller when the task is awaited.
    requireEndpoint(upload, kUpdatePersoVaultEvents);
    // take is called on an rvalue and uses the upload up, so it can be sent once only. A retry
    // needs a new upload filled again from the events.
    auto request = postText(upload.endpoint(), std::move(upload).take(), ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    co_return readInsertedEventIdsMap(readBody(response, {Refusal::deprecatedApp, Refusal::deviceRevoked}));
}

// Reports how far a device has come: the last event index it has, plus the ids it still lacks. For
// a device at 40 without 37 and 38, lastEventIndex is 40 and missingEventIds is [37, 38].
QCoro::Task<> TessalyApi::updateDeviceSyncStatus(std::string vaultSyncId, std::string syncAuthCode,
                                                 std::int64_t deviceIndex, std::int64_t lastEventIndex,
                                                 std::vector<std::int64_t> missingEventIds) const
{
    auto request = post("update-device-sync-status",
                        {{"vaultSyncId", vaultSyncId},
                         {"syncAuthCode", syncAuthCode},
                         {"deviceIndex", deviceIndex},
                         {"lastEventIndex", lastEventIndex},
                         {"missingEventIds", json::toValue(missingEventIds)}},
                        ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    checkReply(response, BodyReading::nonEmpty, {Refusal::deprecatedApp, Refusal::deviceRevoked});
}

// Here deviceIndex identifies the device that asks and not a filter on the answer; the result is
// the whole devices list of the reply.
QCoro::Task<std::vector<DeviceSyncStatusResponse>> TessalyApi::listDeviceSyncStatuses(std::string vaultSyncId,
                                                                                      std::string syncAuthCode,
                                                                                      std::int64_t deviceIndex) const
{
    auto request = post("get-device-sync-statuses",
                        {{"vaultSyncId", vaultSyncId}, {"syncAuthCode", syncAuthCode}, {"deviceIndex", deviceIndex}},
                        ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    co_return json::read<json::ListOf<json::Using<&DeviceSyncStatusResponse::fromMap>>>(
        readBody(response, {Refusal::deprecatedApp, Refusal::deviceRevoked}), "devices");
}

// deviceIndex is the device making the request and deviceToRevokeIndex the one to be removed. They
// are adjacent and of the same type, so a swap compiles and names the wrong device. The vault id
// is paired with syncAuthCode here, not with a vaultAuthCode.
QCoro::Task<> TessalyApi::revokeDevice(std::int64_t deviceIndex, std::int64_t deviceToRevokeIndex,
                                       std::string syncAuthCode, std::string vaultId) const
{
    auto request = post("revoke-device",
                        {{"vaultId", vaultId},
                         {"syncAuthCode", syncAuthCode},
                         {"deviceIndex", deviceIndex},
                         {"deviceToRevokeIndex", deviceToRevokeIndex}},
                        ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    // The body-reading mode differs between endpoints: from300 is used only here, while the other
    // checks in this group use nonEmpty or outside2xx. Keep each mode with its own call.
    checkReply(response, BodyReading::from300, {Refusal::deprecatedApp, Refusal::deviceRevoked});
}

QCoro::Task<std::string> TessalyApi::createSharedVault(std::string vaultId, std::string vaultAuthCode,
                                                       std::int64_t deviceIndex) const
{
    auto request =
        post("create-shared-vault",
             {{"vaultId", vaultId}, {"vaultAuthCode", vaultAuthCode}, {"deviceIndex", deviceIndex}}, ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    // This must come before readBody: status 408 becomes a TimeOutAPIException whatever the body
    // holds, and callers can tell it from other failures. No other call here treats 408 in this
    // way.
    if (response.statusCode == 408) throw TimeOutAPIException();
    co_return json::read<json::Text>(readBody(response, {Refusal::deprecatedApp, Refusal::deviceRevoked}),
                                     "sharedVaultId");
}

// Sends every event passed in allVaultEvents inside one ordinary request body, without the
// EventUploadText route of the update calls, so the events are held in the vector and in the JSON
// value at the same time.
QCoro::Task<> TessalyApi::inviteContactToSharedVault(std::string vaultId, std::string vaultAuthCode,
                                                     std::int64_t deviceIndex, std::string sharedVaultId,
                                                     std::string contactRelationshipId,
                                                     std::vector<EncryptedEvent> allVaultEvents) const
{
    auto request = post("invite-contact-to-shared-vault",
                        {{"vaultId", vaultId},
                         {"vaultAuthCode", vaultAuthCode},
                         {"deviceIndex", deviceIndex},
                         {"sharedVaultId", sharedVaultId},
                         {"contactRelationshipId", contactRelationshipId},
                         {"allVaultEvents", json::toValue(allVaultEvents)}},
                        ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    // The relationship's end is listed here as contactRelationshipRevoked, whereas the contact
    // endpoints and getSharedVaultEvents list revoked. The two must not be exchanged when these
    // lists are edited.
    checkReply(response, BodyReading::outside2xx,
               {Refusal::deprecatedApp, Refusal::deviceRevoked, Refusal::contactRelationshipRevoked,
                Refusal::pendingInvitation, Refusal::sharedVaultAccessRevoked});
}

// recipientVaultId is the vault that loses access, while vaultId belongs to the caller. Both are
// plain strings, so the order of the arguments matters.
QCoro::Task<> TessalyApi::removeRecipientFromSharedVault(std::string vaultId, std::string vaultAuthCode,
                                                         std::int64_t deviceIndex, std::string sharedVaultId,
                                                         std::string recipientVaultId) const
{
    auto request = post("remove-recipient-from-shared-vault",
                        {{"vaultId", vaultId},
                         {"vaultAuthCode", vaultAuthCode},
                         {"deviceIndex", deviceIndex},
                         {"sharedVaultId", sharedVaultId},
                         {"recipientVaultId", recipientVaultId}},
                        ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    checkReply(response, BodyReading::outside2xx, {Refusal::deprecatedApp, Refusal::deviceRevoked});
}

QCoro::Task<> TessalyApi::acknowledgeSharedVaultRevocation(std::string vaultId, std::string vaultAuthCode,
                                                           std::int64_t deviceIndex, std::string sharedVaultId) const
{
    auto request = post("acknowledge-shared-vault-revocation",
                        {{"vaultId", vaultId},
                         {"vaultAuthCode", vaultAuthCode},
                         {"deviceIndex", deviceIndex},
                         {"sharedVaultId", sharedVaultId}},
                        ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    checkReply(response, BodyReading::outside2xx, {Refusal::deprecatedApp, Refusal::deviceRevoked});
}

// Shares its result type with getPersoVaultEvents, so both kinds of vault can be processed alike.
// As there, the last event index precedes deviceIndex, and swapping the two integers compiles.
QCoro::Task<PersoVaultEventsResponse> TessalyApi::getSharedVaultEvents(std::string vaultId, std::string vaultAuthCode,
                                                                       std::int64_t lastSharedEventIndex,
                                                                       std::int64_t deviceIndex,
                                                                       std::string sharedVaultId) const
{
    auto request = post("get-shared-vault-events",
                        {{"vaultId", vaultId},
                         {"vaultAuthCode", vaultAuthCode},
                         {"deviceIndex", deviceIndex},
                         {"lastSharedEventIndex", lastSharedEventIndex},
                         {"sharedVaultId", sharedVaultId}},
                        ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    // This is the longest refusal list for reading events: losing the relationship, losing access
    // to the shared vault and the vault being missing are three separate outcomes.
    co_return PersoVaultEventsResponse::fromMap(
        readBody(response, {Refusal::deprecatedApp, Refusal::deviceRevoked, Refusal::revoked,
                            Refusal::sharedVaultAccessRevoked, Refusal::sharedVaultMissing}));
}

// Works like its counterpart for personal vaults: it starts the upload, adds both event lists and
// returns the coroutine's task without awaiting it here.
QCoro::Task<TessalyApi::InsertedEventIdsMap> TessalyApi::updateSharedVaultEvents(
    std::string vaultId, std::string vaultAuthCode, std::int64_t deviceIndex, std::string sharedVaultId,
    std::vector<EncryptedEventQueueItem> queue, std::vector<EncryptedEvent> missingEvents) const
{
    EventUploadText upload = startSharedVaultEventsUpload(vaultId, vaultAuthCode, deviceIndex, sharedVaultId);
    addAll(upload, queue, missingEvents);
    return updateSharedVaultEvents(std::move(upload));
}

EventUploadText TessalyApi::startSharedVaultEventsUpload(const std::string& vaultId, const std::string& vaultAuthCode,
                                                         std::int64_t deviceIndex,
                                                         const std::string& sharedVaultId) const
{
    return EventUploadText(kUpdateSharedVaultEvents, framed({{"vaultId", vaultId},
                                                             {"vaultAuthCode", vaultAuthCode},
                                                             {"deviceIndex", deviceIndex},
                                                             {"sharedVaultId", sharedVaultId}}));
}

// Follows the same steps as the personal vault upload but also lists sharedVaultAccessRevoked,
// since access to a shared vault can be withdrawn between starting an upload and sending it.
QCoro::Task<TessalyApi::InsertedEventIdsMap> TessalyApi::updateSharedVaultEvents(EventUploadText upload) const
{
    requireEndpoint(upload, kUpdateSharedVaultEvents);
    auto request = postText(upload.endpoint(), std::move(upload).take(), ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    co_return readInsertedEventIdsMap(
        readBody(response, {Refusal::deprecatedApp, Refusal::deviceRevoked, Refusal::sharedVaultAccessRevoked}));
}

// Takes sharedVaultId before deviceIndex, unlike the other shared vault calls, and then two
// adjacent integers: the device first, the last event index second.
QCoro::Task<> TessalyApi::updateSharedVaultDeviceSyncStatus(std::string vaultId, std::string vaultAuthCode,
                                                            std::string sharedVaultId, std::int64_t deviceIndex,
                                                            std::int64_t lastEventIndex,
                                                            std::vector<std::int64_t> missingEventIds) const
{
    auto request = post("update-shared-vault-device-sync-status",
                        {{"vaultId", vaultId},
                         {"vaultAuthCode", vaultAuthCode},
                         {"deviceIndex", deviceIndex},
                         {"sharedVaultId", sharedVaultId},
                         {"lastEventIndex", lastEventIndex},
                         {"missingEventIds", json::toValue(missingEventIds)}},
                        ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    checkReply(response, BodyReading::outside2xx,
               {Refusal::deprecatedApp, Refusal::deviceRevoked, Refusal::sharedVaultAccessRevoked});
}

}  // namespace tessaly
