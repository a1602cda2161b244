/*
 * Carries an internet account into the trash, back out of it, and to and from JSON. The JSON
 * methods are built on the live type: fromJson reads an InternetAccountDTO and hands it to
 * fromLive, while toJson calls toLive and appends the two trash keys. A content field added to the
 * account therefore has to be copied in both fromLive and toLive, or it is lost from stored
 * entries as well as from restored accounts.
 */
#include "model/elements/trashed_internet_account_dto.h"

#include <utility>

#include "core/hash_combine.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/elements/debug_text.h"

namespace tessaly {

TrashedInternetAccountDTO TrashedInternetAccountDTO::fromLive(InternetAccountDTO account,
                                                              DateTime deletedAt,
                                                              bool isOneElementSharedVault)
{
    // account is a by-value parameter, so its strings, URLs and descriptor are moved, not copied.
    return TrashedInternetAccountDTO{
        .id = std::move(account.id),
        .parentID = std::move(account.parentID),
        .name = std::move(account.name),
        .urls = std::move(account.urls),
        .login = std::move(account.login),
        .password = std::move(account.password),
        .note = std::move(account.note),
        .totpV2 = std::move(account.totpV2),
        .deletedAt = deletedAt,
        .isOneElementSharedVault = isOneElementSharedVault,
    };
}

InternetAccountDTO TrashedInternetAccountDTO::toLive() const
{
    // The method is const, so the fields are copied and the trash entry stays whole; deletedAt and
    // the shared-vault flag are left behind.
    return InternetAccountDTO{
        .id = id,
        .parentID = parentID,
        .name = name,
        .urls = urls,
        .login = login,
        .password = password,
        .note = note,
        .totpV2 = totpV2,
    };
}

// The live account's keys come first, in the same order, so its reader and writer serve.
TrashedInternetAccountDTO TrashedInternetAccountDTO::fromJson(const boost::json::object& object)
{
    InternetAccountDTO live = InternetAccountDTO::fromJson(object);
    const DateTime deletedAt = json::read<json::Date>(object, "deletedAt");
    // Entries without this key count as not being a one-element shared vault.
    return fromLive(std::move(live), deletedAt,
                    json::readOr<json::Boolean>(object, "isOneElementSharedVault", false));
}

boost::json::object TrashedInternetAccountDTO::toJson() const
{
    boost::json::object out = toLive().toJson();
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
    // Password and descriptor are hashed although toString omits them, since operator== compares
    // them.
    return hashValues(std::string_view("TrashedInternetAccountDTO"), id, parentID, name, urls,
                      login, password, note, totpV2, deletedAt, isOneElementSharedVault);
}

}  // namespace tessaly
