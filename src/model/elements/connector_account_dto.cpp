/*
 * Moves a connector account between JSON and its struct, and gives it a debug text and a hash. The
 * fields are listed by hand in fromJson, toJson, toString and hashCode, while the defaulted
 * equality picks up a new one by itself.
 */
#include "model/elements/connector_account_dto.h"

#include "core/hash_combine.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/elements/debug_text.h"

namespace tessaly {

ConnectorAccountDTO ConnectorAccountDTO::fromJson(const boost::json::object& object)
{
    // note is the one optional field. The accountData items stay raw objects, so an unknown field
    // type inside one is not rejected here, as it would be by SharedFieldStructure::fromMap.
    return ConnectorAccountDTO{
        .id = json::read<json::Text>(object, "id"),
        .parentID = json::read<json::Text>(object, "parentID"),
        .name = json::read<json::Text>(object, "name"),
        .url = json::read<json::Text>(object, "url"),
        .login = json::read<json::Text>(object, "login"),
        .password = json::read<json::Text>(object, "password"),
        .note = json::readOptional<json::Text>(object, "note"),
        .accountData = json::read<json::ListOf<json::Object>>(object, "accountData"),
    };
}

boost::json::object ConnectorAccountDTO::toJson() const
{
    boost::json::object out;
    out.reserve(8);
    out["id"] = json::toValue(id);
    out["parentID"] = json::toValue(parentID);
    out["name"] = json::toValue(name);
    out["url"] = json::toValue(url);
    out["login"] = json::toValue(login);
    out["password"] = json::toValue(password);
    out["note"] = json::toValue(note);
    out["accountData"] = json::toValue(accountData);
    return out;
}

std::string ConnectorAccountDTO::toString() const
{
    return DebugText("ConnectorAccountDTO(")
        .field("id", id)
        .field("parentID", parentID)
        .field("name", name)
        .field("url", url)
        .field("login", login)
        .field("note", note)
        .field("accountData", accountData)
        .close();
}

std::size_t ConnectorAccountDTO::hashCode() const noexcept
{
    // The type name takes part in the hash beside the fields. The password counts too, because
    // equality compares it.
    return hashValues(std::string_view("ConnectorAccountDTO"), id, parentID, name, url, login,
                      password, note, accountData);
}

}  // namespace tessaly
