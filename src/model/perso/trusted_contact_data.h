#pragma once

#include <optional>
#include <string>

#include <boost/json/object.hpp>

#include "core/date_time.h"

namespace tessaly {

// What an invitation to become a trusted contact carries.
struct TrustedContactData {
    // Base64 text of the relationship's secret key, shared by both sides.
    std::string secretKey;
    // The name that the inviter gives for this invitation.
    std::string name;
    std::string contactRelationshipID;
    // The inviter's server vault identifier; the inviting side never fills it.
    std::optional<std::string> serverVaultID;

    // Reads "serverVaultID" (capital D); the three texts are required.
    static TrustedContactData fromJson(const boost::json::object& object);
    // Writes "serverVaultId" (small d), so a written record reads back without it.
    boost::json::object toJson() const;

    // Without the secret key.
    std::string toString() const;

    friend bool operator==(const TrustedContactData&, const TrustedContactData&) = default;
};

// The personal server's answer when an invitation is registered.
struct TrustedContactInvitationResponse {
    std::string invitationId;
    DateTime expirationDate;

    // Both required; an "expirationDate" that is not an ISO 8601 text raises FormatException.
    static TrustedContactInvitationResponse fromMap(const boost::json::object& object);

    friend bool operator==(const TrustedContactInvitationResponse&,
                           const TrustedContactInvitationResponse&) = default;
};

}  // namespace tessaly
