#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "core/date_time.h"
#include "model/elements/hash_code.h"
#include "model/elements/internet_account_dto.h"
#include "model/elements/totp_url_descriptor.h"

namespace tessaly {

// An internet account in the trash.
struct TrashedInternetAccountDTO {
    std::string id = {};
    // The folder it was in.
    std::string parentID = {};
    std::string name = {};
    std::vector<std::string> urls = {};
    std::string login = {};
    std::string password = {};
    std::optional<std::string> note = {};
    std::optional<TotpUrlDescriptor> totpV2 = {};
    DateTime deletedAt = {};
    // The account is the single element of a shared vault put in the trash.
    bool isOneElementSharedVault = false;

    // The account with every content field unchanged, put in the trash at `deletedAt`.
    static TrashedInternetAccountDTO fromLive(InternetAccountDTO account, DateTime deletedAt,
                                              bool isOneElementSharedVault = false);
    // The account as it was before it went to the trash.
    InternetAccountDTO toLive() const;

    static TrashedInternetAccountDTO fromJson(const boost::json::object& object);
    boost::json::object toJson() const;
    // Leaves the password and the one-time-password descriptor out.
    std::string toString() const;
    std::size_t hashCode() const noexcept;

    friend bool operator==(const TrashedInternetAccountDTO&,
                           const TrashedInternetAccountDTO&) = default;
};

}  // namespace tessaly

TESSALY_STD_HASH_FROM_HASH_CODE(tessaly::TrashedInternetAccountDTO)
