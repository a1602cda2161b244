#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "core/date_time.h"
#include "model/shamir/shamir_change.h"

namespace tessaly {

// A shareholder as the user whose password is protected sees it.
struct ShamirHolderForEndUser {
    // The holder's vault identifier, matching a shareholder footprint's vaultId.
    std::int64_t id = 0;
    // Base64 box public key; the holder's shares are sealed to it.
    std::string sharingPublicKey;
    // Base64.
    std::string signingPublicKey;
    std::int64_t nbShares = 0;

    static ShamirHolderForEndUser fromJson(const boost::json::object& object);
    boost::json::object toMap() const;

    friend bool operator==(const ShamirHolderForEndUser&, const ShamirHolderForEndUser&) = default;
};

// One configuration of the chain that protects the user's password.
struct ShamirConfigForEndUser {
    std::int64_t id = 0;
    std::string name;
    std::int64_t minShares = 0;
    std::string supportEmail;
    std::string bankPublicId;
    DateTime createdAt;
    // The "change" text exactly as received: signatures are made and checked over it, so it is
    // never re-encoded from `change`.
    std::string rawChange;
    ShamirChange change;
    std::vector<ShamirChangeSignature> changeSignatures;
    std::vector<ShamirHolderForEndUser> holders;
    // The server asks for the shares to be computed and uploaded again.
    bool needsUpdate = false;

    static ShamirConfigForEndUser fromJson(const boost::json::object& object);
    // "rawChange" holds the verbatim text and "change" the change as an object.
    boost::json::object toMap() const;
    std::string toJson() const;

    // Whether the configuration agrees with its own change record.
    bool isSelfMatching() const;

    friend bool operator==(const ShamirConfigForEndUser&, const ShamirConfigForEndUser&) = default;
};

}  // namespace tessaly
