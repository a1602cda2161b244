/*
 * Turns an "error" in a reply into a typed exception. checkReply decides from the status or the
 * body whether to decode, readBody decodes and looks for the key, and refuse matches its text
 * against the refusals the caller lists, through one constant table. A text that is in the table
 * but not in the caller's list is not recognised.
 */
#include "platform/api/personal/personal_server_reply.h"

#include <stdexcept>
#include <string_view>

#include "core/json_read.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/sharing_exceptions.h"

namespace tessaly::personal_server {
namespace {

struct RefusalRow {
    Refusal refusal;
    std::string_view text;
    void (*raise)();
};

// Gives each exception type the same plain signature, so a table row can hold the throw as a
// function pointer; the type must be default constructible.
template <class Exception>
[[noreturn]] void throwAs()
{
    throw Exception();
}

// Two rows share "bad_sync_id", so the text alone does not name a refusal: the caller's list
// settles which one applies. A refusal without a row makes rowOf raise std::logic_error.
constexpr RefusalRow kRefusals[] = {
    {Refusal::deprecatedApp, "deprecated_app", throwAs<DeprecatedAppException>},
    {Refusal::deviceRevoked, "device_revoked", throwAs<PersoDeviceRevokedException>},
    {Refusal::revoked, "revoked", throwAs<RevokedContactException>},
    {Refusal::contactRelationshipRevoked, "contact_relationship_revoked", throwAs<RevokedContactException>},
    {Refusal::pendingInvitation, "pending_invitation", throwAs<PendingInvitationException>},
    {Refusal::sharedVaultAccessRevoked, "shared_vault_access_revoked", throwAs<SharedVaultAccessRevokedException>},
    {Refusal::sharedVaultMissing, "shared_vault_missing_error", throwAs<SharedVaultMissingException>},
    {Refusal::cannotSelfAcceptInvitation, "cannot_self_accept_invitation", throwAs<SelfInvitationException>},
    {Refusal::invitationBadSyncId, "bad_sync_id", throwAs<ContactInvitationRevokedException>},
    {Refusal::transferBadSyncId, "bad_sync_id", throwAs<PhysicalTransferBadId>},
    {Refusal::transferExpired, "expired", throwAs<PhysicalTransferExpired>},
    {Refusal::transferAlreadyConsumed, "already_consumed", throwAs<PhysicalTransferAlreadyConsumed>},
    {Refusal::transferBadSyncCode, "bad_sync_code", throwAs<PhysicalTransferBadCode>},
};

const RefusalRow& rowOf(Refusal refusal)
{
    for (const RefusalRow& row : kRefusals) {
        if (row.refusal == refusal) return row;
    }
    throw std::logic_error("unknown refusal");
}

}  // namespace

void refuse(const TessalyApiResponse& response, const boost::json::object& body, Refusals recognised)
{
    const boost::json::value* error = body.if_contains("error");
    if (error != nullptr && error->is_string()) {
        const std::string_view text(error->get_string().data(), error->get_string().size());
        for (const Refusal refusal : recognised) {
            const RefusalRow& row = rowOf(refusal);
            // raise does not return. Without a match the loop ends and UnexpectedApiResult
            // follows, as it does for an "error" that is not a string.
            if (row.text == text) row.raise();
        }
    }
    throw UnexpectedApiResult::fromResponse(response);
}

boost::json::object readBody(const TessalyApiResponse& response, Refusals recognised)
{
    boost::json::object body = json::parseObject(response.body);
    // refuse throws in every case, so the return is reached only by a body without "error".
    if (body.contains("error")) refuse(response, body, recognised);
    return body;
}

void checkReply(const TessalyApiResponse& response, BodyReading reading, Refusals recognised)
{
    const int status = response.statusCode;
    bool decode = false;
    // A 304 is decoded under both outside2xx and from300, a 150 under outside2xx but not from300.
    switch (reading) {
        case BodyReading::outside2xx:
            decode = status < 200 || status > 299;
            break;
        case BodyReading::from300:
            decode = status >= 300;
            break;
        case BodyReading::nonEmpty:
            decode = !response.body.empty();
            break;
    }
    // The returned object is dropped: the call matters for what it throws.
    if (decode) readBody(response, recognised);
}

}  // namespace tessaly::personal_server
