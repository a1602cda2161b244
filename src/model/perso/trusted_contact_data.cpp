/*
 * Turns invitation data into JSON and back, and reads the server's answer to an invitation. Both
 * readers fill their struct by position, so the reads must stay in the order of the declared
 * fields.
 */
#include "model/perso/trusted_contact_data.h"

#include "core/json_read.h"
#include "core/json_write.h"

namespace tessaly {

TrustedContactData TrustedContactData::fromJson(const boost::json::object& object)
{
    // The first three fields are all strings: two reads swapped here would still compile and put
    // each value in the wrong field.
    return {
        json::read<json::Text>(object, "secretKey"),
        json::read<json::Text>(object, "name"),
        json::read<json::Text>(object, "contactRelationshipID"),
        json::readOptional<json::Text>(object, "serverVaultID"),
    };
}

boost::json::object TrustedContactData::toJson() const
{
    boost::json::object out;
    out["secretKey"] = json::toValue(secretKey);
    out["name"] = json::toValue(name);
    out["contactRelationshipID"] = json::toValue(contactRelationshipID);
    out["serverVaultId"] = json::toValue(serverVaultID);
    return out;
}

std::string TrustedContactData::toString() const
{
    // An absent identifier prints as the word null.
    return "TrustedContactData(name: " + name + ", contactRelationshipID: " +
           contactRelationshipID + ", serverVaultID: " + serverVaultID.value_or("null") + ")";
}

TrustedContactInvitationResponse TrustedContactInvitationResponse::fromMap(
    const boost::json::object& object)
{
    return {
        json::read<json::Text>(object, "invitationId"),
        json::read<json::Date>(object, "expirationDate"),
    };
}

}  // namespace tessaly
