// The trusted contact and one-time transfer endpoints of the personal server client.

#include <utility>

#include "core/json_read.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/api/personal/personal_server_reply.h"
#include "platform/api/personal/tessaly_api.h"

namespace tessaly {

using namespace personal_server;

namespace {
// Shorthand for the refusal lists below. Sending and cleaning up messages list kRevoked alone,
// while the vault id lookup, reading messages and the three backup calls list kPending too, so the
// two are not a fixed pair.
constexpr auto kRevoked = Refusal::revoked;
constexpr auto kPending = Refusal::pendingInvitation;

// Cancelling and polling always concern a device pairing.
constexpr std::string_view kPairingSyncType = "NEW_DEVICE";

// Builds the four fields that identify a relationship and the calling device. The three text
// parameters have the same type, so swapping two of them still compiles and sends each value under
// the wrong key.
boost::json::object relationshipKeys(const std::string& contactRelationshipId, const std::string& vaultId,
                                     const std::string& vaultAuthCode, std::int64_t deviceIndex)
{
    return {{"contactRelationshipId", contactRelationshipId},
            {"vaultId", vaultId},
            {"vaultAuthCode", vaultAuthCode},
            {"deviceIndex", deviceIndex}};
}

}  // namespace

// The parameters are taken by value because the task can outlive the caller's arguments: the
// coroutine frame owns these copies across the co_await, where references could dangle. The other
// methods here that await a reply follow the same rule.
QCoro::Task<std::string> TessalyApi::createTrustedContactRelationship(std::string vaultId, std::string vaultAuthCode,
                                                                      std::int64_t deviceIndex) const
{
    // The request is made in its own statement, so the temporaries of the braced field list are
    // gone before the coroutine suspends on the next line.
    auto request =
        post("create-trusted-contact-relationship",
             {{"vaultId", vaultId}, {"vaultAuthCode", vaultAuthCode}, {"deviceIndex", deviceIndex}}, ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    // readBody runs first, as an argument of json::read, so the reply has been checked against the
    // listed refusals before the field is looked up.
    co_return json::read<json::Text>(readBody(response, {Refusal::deprecatedApp, Refusal::deviceRevoked}),
                                     "contactRelationshipId");
}

// Sends encryptedContactData as received, so the caller has to encrypt it first. vaultAuthCode and
// invitationAuthCode are separate codes of the same type, and exchanging them would go unnoticed
// by the compiler.
QCoro::Task<TrustedContactInvitationResponse> TessalyApi::generateContactInvitation(
    std::string vaultId, std::string vaultAuthCode, std::int64_t deviceIndex, std::string encryptedContactData,
    std::string invitationAuthCode, std::string contactRelationshipId) const
{
    auto request = post("generate-contact-invitation",
                        {{"vaultId", vaultId},
                         {"vaultAuthCode", vaultAuthCode},
                         {"deviceIndex", deviceIndex},
                         {"encryptedContactData", encryptedContactData},
                         {"invitationAuthCode", invitationAuthCode},
                         {"contactRelationshipId", contactRelationshipId}},
                        ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    co_return TrustedContactInvitationResponse::fromMap(
        readBody(response, {Refusal::deprecatedApp, Refusal::deviceRevoked}));
}

// Needs two pairs of credentials: the caller's own vault fields, and the id and code of the
// invitation. The returned text is the field as it stands in the reply; decrypting it is left to
// the caller.
QCoro::Task<std::string> TessalyApi::getContactInvitationData(std::string vaultId, std::string vaultAuthCode,
                                                              std::int64_t deviceIndex, std::string invitationId,
                                                              std::string invitationAuthCode) const
{
    auto request = post("get-contact-invitation-data",
                        {{"vaultId", vaultId},
                         {"vaultAuthCode", vaultAuthCode},
                         {"deviceIndex", deviceIndex},
                         {"invitationId", invitationId},
                         {"invitationAuthCode", invitationAuthCode}},
                        ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    // Besides the two common refusals, this list holds two that no other contact call names, both
    // about the invitation itself.
    co_return json::read<json::Text>(
        readBody(response, {Refusal::deprecatedApp, Refusal::deviceRevoked, Refusal::cannotSelfAcceptInvitation,
                            Refusal::invitationBadSyncId}),
        "encryptedContactData");
}

QCoro::Task<std::string> TessalyApi::getContactVaultId(std::string contactRelationshipId, std::string vaultId,
                                                       std::string vaultAuthCode, std::int64_t deviceIndex) const
{
    auto request = post("get-contact-vault-id",
                        relationshipKeys(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    co_return json::read<json::Text>(
        readBody(response, {Refusal::deprecatedApp, Refusal::deviceRevoked, kRevoked, kPending}), "contactVaultId");
}

// The reply carries no result for the caller. The task finishing without an exception is the only
// sign of success, so it has to be awaited for a failure to be noticed.
QCoro::Task<> TessalyApi::revokeContactRelationship(std::string contactRelationshipId, std::string vaultId,
                                                    std::string vaultAuthCode, std::int64_t deviceIndex) const
{
    auto request = post("revoke-contact-relationship",
                        relationshipKeys(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    checkReply(response, BodyReading::outside2xx, {Refusal::deprecatedApp, Refusal::deviceRevoked});
}

// Sends the same body and lists the same refusals as revokeContactRelationship; only the endpoint
// differs. Neither call lists kRevoked.
QCoro::Task<> TessalyApi::cleanupContactRelationship(std::string contactRelationshipId, std::string vaultId,
                                                     std::string vaultAuthCode, std::int64_t deviceIndex) const
{
    auto request = post("clean-up-contact-relationship",
                        relationshipKeys(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    checkReply(response, BodyReading::outside2xx, {Refusal::deprecatedApp, Refusal::deviceRevoked});
}

// Here vaultId comes first and contactRelationshipId fourth, whereas the calls built on
// relationshipKeys take the relationship first. The message is sent as given, so it must already
// be encrypted.
QCoro::Task<> TessalyApi::sendMessageToTrustedContact(std::string vaultId, std::string vaultAuthCode,
                                                      std::int64_t deviceIndex, std::string contactRelationshipId,
                                                      std::string encryptedMessage) const
{
    auto request = post("send-message-to-trusted-contact",
                        {{"vaultId", vaultId},
                         {"vaultAuthCode", vaultAuthCode},
                         {"deviceIndex", deviceIndex},
                         {"contactRelationshipId", contactRelationshipId},
                         {"encryptedMessage", encryptedMessage}},
                        ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    checkReply(response, BodyReading::outside2xx, {Refusal::deprecatedApp, Refusal::deviceRevoked, kRevoked});
}

// Fetches the messages without asking for their removal; that takes a separate
// cleanUpContactMessages call.
QCoro::Task<std::vector<std::string>> TessalyApi::getContactMessages(std::string contactRelationshipId,
                                                                     std::string vaultId, std::string vaultAuthCode,
                                                                     std::int64_t deviceIndex) const
{
    auto request = post("get-contact-messages",
                        relationshipKeys(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    co_return json::read<json::ListOf<json::Text>>(
        readBody(response, {Refusal::deprecatedApp, Refusal::deviceRevoked, kRevoked, kPending}), "messages");
}

// The request names no particular message, only the relationship and the device, so a caller that
// still needs the messages has to fetch them before calling this.
QCoro::Task<> TessalyApi::cleanUpContactMessages(std::string contactRelationshipId, std::string vaultId,
                                                 std::string vaultAuthCode, std::int64_t deviceIndex) const
{
    auto request = post("clean-up-contact-messages",
                        relationshipKeys(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    checkReply(response, BodyReading::outside2xx, {Refusal::deprecatedApp, Refusal::deviceRevoked, kRevoked});
}

QCoro::Task<> TessalyApi::entrustContactWithDataBackups(std::string contactRelationshipId, std::string vaultId,
                                                        std::string vaultAuthCode, std::int64_t deviceIndex,
                                                        std::string encryptedDeviceBackups) const
{
    boost::json::object keys = relationshipKeys(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex);
    // relationshipKeys gives only the four common fields, so the fifth is added to the object
    // here, which is why it is a local that can be changed.
    keys["encryptedDeviceBackups"] = encryptedDeviceBackups;
    // The object is moved into the request and must not be used afterwards, so any further field
    // has to be set above this line.
    auto request = post("entrust-contact-with-data-backups", std::move(keys), ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    checkReply(response, BodyReading::outside2xx, {Refusal::deprecatedApp, Refusal::deviceRevoked, kRevoked, kPending});
}

// The result is optional, unlike that of getContactMessages, so a caller must handle a reply that
// yields no backups as a normal outcome and not as an error.
QCoro::Task<std::optional<std::string>> TessalyApi::getContactDataBackups(std::string contactRelationshipId,
                                                                          std::string vaultId,
                                                                          std::string vaultAuthCode,
                                                                          std::int64_t deviceIndex) const
{
    auto request = post("get-contact-data-backups",
                        relationshipKeys(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    co_return json::readOptional<json::Text>(
        readBody(response, {Refusal::deprecatedApp, Refusal::deviceRevoked, kRevoked, kPending}), "backups");
}

QCoro::Task<> TessalyApi::stopTrustingContactWithDataBackups(std::string contactRelationshipId, std::string vaultId,
                                                             std::string vaultAuthCode, std::int64_t deviceIndex) const
{
    auto request = post("stop-trusting-contact-with-data-backups",
                        relationshipKeys(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    checkReply(response, BodyReading::outside2xx, {Refusal::deprecatedApp, Refusal::deviceRevoked, kRevoked, kPending});
}

// The parameter order differs from the field order: deviceIndex stands before vaultAuthCode and
// vaultSyncId. The syncType sent depends on the type argument, unlike in the cancel and status
// calls, which send a fixed one.
QCoro::Task<PhysicalDataTransferServerMetadata> TessalyApi::sendPhysicalTransferEncryptedData(
    std::string encryptedData, std::string syncCode, PhysicalDataTransferType type, std::int64_t deviceIndex,
    std::string vaultAuthCode, std::string vaultSyncId) const
{
    auto request = post("sendEncryptedDataForOneTimeSync",
                        {{"encryptedData", encryptedData},
                         {"syncCode", syncCode},
                         {"syncType", physicalDataTransferSyncType(type)},
                         {"vaultSyncId", vaultSyncId},
                         {"vaultAuthCode", vaultAuthCode},
                         {"deviceIndex", deviceIndex}},
                        ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    // Only 201 counts as success, so even a 200 throws. No refusals are told apart here: any other
    // status gives the same UnexpectedApiResult, built from the whole response.
    if (response.statusCode != 201) throw UnexpectedApiResult::fromResponse(response);
    co_return PhysicalDataTransferServerMetadata::fromJson(response.body);
}

// Sends only the transfer's id, code and type, with no vault id, vault code or device index, so it
// can be called before a vault is at hand. It reads the reply by hand, without readBody, and does
// not look at the status code itself.
QCoro::Task<std::string> TessalyApi::getPhysicalTransferEncryptedData(std::string syncId, std::string syncCode,
                                                                      PhysicalDataTransferType type) const
{
    auto request = post("getEncryptedDataForOneTimeSync",
                        {{"syncId", syncId}, {"syncCode", syncCode}, {"syncType", physicalDataTransferSyncType(type)}},
                        ApiVersion::v1);
    const TessalyApiResponse response = co_await request;
    const boost::json::object body = json::parseObject(response.body);
    // The error key is looked at before the data, so a reply that holds both is treated as a
    // refusal. The key's mere presence is enough, even with a null value.
    if (body.contains("error")) {
        // Here a refusal that is not a text is a malformed reply, not an unknown refusal.
        json::read<json::Text>(body, "error");
        refuse(response, body,
               {Refusal::transferBadSyncId, Refusal::transferExpired, Refusal::transferAlreadyConsumed,
                Refusal::transferBadSyncCode});
    }
    // if_contains gives a null pointer for a missing key, so the pointer must be tested before the
    // type. A missing key, a null, a number or an object all end in UnexpectedApiResult, while an
    // empty text passes and is returned.
    const boost::json::value* data = body.if_contains("data");
    if (data == nullptr || !data->is_string()) throw UnexpectedApiResult::fromResponse(response);
    // data points into body, which dies with the coroutine, so the text is copied out. get_string
    // does not check the type itself and relies on the is_string test above.
    co_return std::string(data->get_string());
}

// Takes no transfer type, as the syncType is fixed. No refusals are listed for this endpoint, so
// none is told apart from the others here.
QCoro::Task<> TessalyApi::cancelPhysicalTransfer(std::string syncId, std::string syncCode) const
{
    auto request = post("cancelOneTimeSync",
                        {{"syncId", syncId}, {"syncCode", syncCode}, {"syncType", kPairingSyncType}}, ApiVersion::v1);
    const TessalyApiResponse response = co_await request;
    checkReply(response, BodyReading::nonEmpty, {});
}

QCoro::Task<PhysicalDataTransferStatus> TessalyApi::getPhysicalTransferStatus(std::string syncId,
                                                                              std::string syncCode) const
{
    auto request = post("getOneTimeSyncStatus",
                        {{"syncId", syncId}, {"syncCode", syncCode}, {"syncType", kPairingSyncType}}, ApiVersion::v1);
    const TessalyApiResponse response = co_await request;
    // The reply is unwrapped in three steps: the body is checked, syncStatus is read as text, and
    // that text is mapped to the enum value the caller gets.
    co_return physicalDataTransferStatusFromServer(json::read<json::Text>(readBody(response, {}), "syncStatus"));
}

}  // namespace tessaly
