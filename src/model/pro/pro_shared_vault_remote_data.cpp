/*
 * Turns the organisation server's JSON records about shared vaults and their recipients into plain
 * structs, and a shared vault back into JSON. Required keys are read strictly and raise on
 * failure, while the access level goes through one lenient helper, so an odd level lowers rights
 * instead of losing the record.
 */
#include "model/pro/pro_shared_vault_remote_data.h"

#include "core/json_read.h"
#include "core/json_write.h"

namespace tessaly {

namespace {

AccessLevel readLevel(const boost::json::object& object)
{
    // A level never makes a record unreadable: anything but a known text is blind.
    const boost::json::value* value = object.if_contains("accessLevel");
    // The null test must come first, as it covers a missing key. A JSON null or a number such as 2
    // also ends as blind.
    if (value == nullptr || !value->is_string()) {
        return AccessLevel::BlindAccess;
    }
    const boost::json::string& text = value->get_string();
    return AccessLevel::fromName(std::string_view(text.data(), text.size()));
}

}  // namespace

ProSharedVaultRemoteData ProSharedVaultRemoteData::fromJson(const boost::json::object& object)
{
    // Values fill the fields by position. Four of them are plain strings, so a changed order here
    // or in the struct would still compile and mix them up.
    return {
        json::read<json::Integer>(object, "id"),
        json::read<json::Text>(object, "name"),
        readLevel(object),
        json::read<json::Text>(object, "encryptedData"),
        json::read<json::Text>(object, "encryptedKey"),
        json::read<json::Text>(object, "lastUpdatedAt"),
    };
}

boost::json::object ProSharedVaultRemoteData::toJson() const
{
    boost::json::object out;
    out["id"] = id;
    out["name"] = json::toValue(name);
    // Written from the parsed level, so a record read with no level goes out with the text for
    // blind.
    out["accessLevel"] = json::toValue(accessLevel.toString());
    out["encryptedData"] = json::toValue(encryptedData);
    out["encryptedKey"] = json::toValue(encryptedKey);
    out["lastUpdatedAt"] = json::toValue(lastUpdatedAt);
    return out;
}

ProSharedVaultRecipientWithEmail ProSharedVaultRecipientWithEmail::fromMap(
    const boost::json::object& object)
{
    return {
        json::read<json::Integer>(object, "id"),
        json::read<json::Text>(object, "email"),
        readLevel(object),
    };
}

ProSharedVaultRecipientWithPublicKey ProSharedVaultRecipientWithPublicKey::fromMap(
    const boost::json::object& object)
{
    return {
        json::read<json::Integer>(object, "id"),
        json::read<json::Text>(object, "publicKey"),
    };
}

}  // namespace tessaly
