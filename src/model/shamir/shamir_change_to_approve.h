#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "core/date_time.h"
#include "model/shamir/shamir_change.h"

namespace tessaly {

// A configuration of a chain as a shareholder asked to approve its change sees it.
struct ShamirConfigForChangeApprovers {
    // Shareholder vault identifier to e-mail address.
    std::map<std::int64_t, std::string> shareholderEmails;
    std::int64_t id = 0;
    std::string creatorEmail;
    DateTime createdAt;
    // The change record as received: the text the approval signs.
    std::string change;
    ShamirChange parsedChange;

    static ShamirConfigForChangeApprovers fromMap(const boost::json::object& object);

    friend bool operator==(const ShamirConfigForChangeApprovers&,
                           const ShamirConfigForChangeApprovers&) = default;
};

// One organisation's pending configuration change.
struct ShamirConfigChangeToApprove {
    using BankNames = std::map<std::string, std::string>;

    std::string bankName;
    // The last configuration carries the change to approve.
    std::vector<ShamirConfigForChangeApprovers> shamirConfigHistory;
    // Organisation public identifier to name, shared by every entry of one reply.
    std::shared_ptr<const BankNames> allBanksMap;

    static ShamirConfigChangeToApprove fromMap(const boost::json::object& object,
                                               std::shared_ptr<const BankNames> allBanksMap);
    // The whole reply: "allBanksMap" and "changesToBeSigned".
    static std::vector<ShamirConfigChangeToApprove> listFromReply(const boost::json::object& reply);
};

}  // namespace tessaly
