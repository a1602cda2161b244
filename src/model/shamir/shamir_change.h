#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "core/date_time.h"
#include "model/shamir/shamir_levels.h"

// The change record of a Shamir configuration and its approvals. The writers serve only to
// report a chain that failed verification: they write dates as integer milliseconds since the
// epoch, which the readers do not accept back.

namespace tessaly {

struct ShamirShareholderFootprint {
    std::int64_t vaultId = 0;
    std::string vaultBankPublicId;
    // Base64.
    std::string vaultSigningPubKey;
    std::int64_t nbShares = 0;

    static ShamirShareholderFootprint fromMap(const boost::json::object& object);
    boost::json::object toMap() const;

    friend bool operator==(const ShamirShareholderFootprint&,
                           const ShamirShareholderFootprint&) = default;
};

// The signed summary of one configuration.
struct ShamirConfigFootprint {
    std::int64_t configId = 0;
    std::string configName;
    std::string bankPublicId;
    DateTime createdAt;
    std::int64_t minShares = 0;
    std::string supportEmail;
    std::string creatorEmail;
    std::vector<ShamirShareholderFootprint> shareholders;

    static ShamirConfigFootprint fromMap(const boost::json::object& object);
    boost::json::object toMap() const;

    // Shareholders minus minimum shares.
    std::int64_t margin() const;
    ShamirConfigResilience resilience() const;
    ShamirConfigSecurity security() const;

    friend bool operator==(const ShamirConfigFootprint&, const ShamirConfigFootprint&) = default;
};

struct ShamirChange {
    // Absent for the first configuration of a chain.
    std::optional<ShamirConfigFootprint> previousShamirConfig;
    ShamirConfigFootprint thisShamirConfig;

    static ShamirChange fromMap(const boost::json::object& object);
    // An absent previous configuration is written as null.
    boost::json::object toMap() const;

    friend bool operator==(const ShamirChange&, const ShamirChange&) = default;
};

// A shareholder's approval or refusal of a change.
struct ShamirChangeSignature {
    std::int64_t holderVaultId = 0;
    DateTime signedAt;
    bool approved = false;
    // Detached Ed25519 signature, Base64.
    std::string signature;

    static ShamirChangeSignature fromMap(const boost::json::object& object);
    boost::json::object toMap() const;

    friend bool operator==(const ShamirChangeSignature&, const ShamirChangeSignature&) = default;
};

// Milliseconds since the epoch, rounded down: the date form of the writers above.
std::int64_t shamirEpochMillis(const DateTime& date);

}  // namespace tessaly
