#include "model/elements/trashed_internet_account_dto.h"

#include "core/hash_combine.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/elements/debug_text.h"

namespace tessaly {

TrashedInternetAccountDTO TrashedInternetAccountDTO::fromJson(const boost::json::object& object)
{
    return TrashedInternetAccountDTO{
        .id = json::read<json::Text>(object, "id"),
        .parentID = json::read<json::Text>(object, "parentID"),
        .name = json::read<json::Text>(object, "name"),
        .urls = json::read<json::ListOf<json::Text>>(object, "urls"),
        .login = json::read<json::Text>(object, "login"),
        .password = json::read<json::Text>(object, "password"),
        .note = json::readOptional<json::Text>(object, "note"),
        .totpV2 =
            json::readOptional<json::Using<&TotpDescriptorConverter::fromJson>>(object, "totpV2"),
        .deletedAt = json::read<json::Date>(object, "deletedAt"),
        .isOneElementSharedVault =
            json::readOr<json::Boolean>(object, "isOneElementSharedVault", false),
    };
}

boost::json::object TrashedInternetAccountDTO::toJson() const
{
    boost::json::object out;
    out.reserve(10);
    out["id"] = json::toValue(id);
    out["parentID"] = json::toValue(parentID);
    out["name"] = json::toValue(name);
    out["urls"] = json::toValue(urls);
    out["login"] = json::toValue(login);
    out["password"] = json::toValue(password);
    out["note"] = json::toValue(note);
    out["totpV2"] = TotpDescriptorConverter::toJsonOrNull(totpV2);
    out["deletedAt"] = json::toValue(deletedAt);
    out["isOneElementSharedVault"] = isOneElementSharedVault;
    return out;
}

std::string TrashedInternetAccountDTO::toString() const
{
    return DebugText("TrashedInternetAccountDTO(")
        .field("id", id)
        .field("parentID", parentID)
        .field("name", name)
        .field("urls", urls)
        .field("login", login)
        .field("note", note)
        .field("deletedAt", deletedAt)
        .field("isOneElementSharedVault", isOneElementSharedVault)
        .close();
}

std::size_t TrashedInternetAccountDTO::hashCode() const noexcept
{
    return hashValues(std::string_view("TrashedInternetAccountDTO"), id, parentID, name, urls,
                      login, password, note, totpV2, deletedAt, isOneElementSharedVault);
}

}  // namespace tessaly
