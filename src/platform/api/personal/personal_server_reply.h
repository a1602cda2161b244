#pragma once

#include <initializer_list>

#include <boost/json/object.hpp>

#include "model/server/tessaly_api_response.h"

// How the personal server client judges a reply: the refusal texts it recognises and when it
// decodes the body at all.

namespace tessaly::personal_server {

// The refusals of the personal server, each an "error" text and the exception it becomes.
// "bad_sync_id" means a withdrawn invitation or an unknown transfer depending on the endpoint.
enum class Refusal {
    deprecatedApp,               // "deprecated_app": DeprecatedAppException
    deviceRevoked,               // "device_revoked": PersoDeviceRevokedException
    revoked,                     // "revoked": RevokedContactException
    contactRelationshipRevoked,  // "contact_relationship_revoked": RevokedContactException
    pendingInvitation,           // "pending_invitation": PendingInvitationException
    sharedVaultAccessRevoked,    // "shared_vault_access_revoked": SharedVaultAccessRevokedException
    sharedVaultMissing,          // "shared_vault_missing_error": SharedVaultMissingException
    cannotSelfAcceptInvitation,  // "cannot_self_accept_invitation": SelfInvitationException
    invitationBadSyncId,         // "bad_sync_id": ContactInvitationRevokedException
    transferBadSyncId,           // "bad_sync_id": PhysicalTransferBadId
    transferExpired,             // "expired": PhysicalTransferExpired
    transferAlreadyConsumed,     // "already_consumed": PhysicalTransferAlreadyConsumed
    transferBadSyncCode,         // "bad_sync_code": PhysicalTransferBadCode
};

using Refusals = std::initializer_list<Refusal>;

// When an endpoint that reads no reply key looks at the body.
enum class BodyReading {
    // Only a status outside 200..299 decodes the body.
    outside2xx,
    // Only a status of 300 or more decodes the body.
    from300,
    // Only a non-empty body is decoded.
    nonEmpty,
};

// The decoded body of an endpoint that always reads it. A body that is not a JSON object raises
// the decoding error (FormatException or JsonReadError); an "error" key raises the exception of
// the first recognised refusal with that text, else UnexpectedApiResult.
boost::json::object readBody(const TessalyApiResponse& response, Refusals recognised);

// Success unless the rule decodes the body and it holds an "error" key, which raises as above.
void checkReply(const TessalyApiResponse& response, BodyReading reading, Refusals recognised);

// Raises the refusal of the body's "error" (a text among the recognised ones), else
// UnexpectedApiResult of the response.
[[noreturn]] void refuse(const TessalyApiResponse& response, const boost::json::object& body,
                         Refusals recognised);

}  // namespace tessaly::personal_server
