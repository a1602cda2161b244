#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <boost/json/object.hpp>

#include "core/date_time.h"

// Recoveries of a professional vault's master password through its shareholders.

namespace tessaly {

// A colleague's recovery waiting for this shareholder's approval.
struct ShamirRecoveryToApprove {
    std::int64_t userVaultId = 0;
    std::string email;
    std::string deviceName;
    std::string osFamily;
    std::string deviceType;
    // Base64; opened shares are sealed to it.
    std::string recoveryPublicKey;
    std::string bankName;
    std::int64_t shamirConfigId = 0;
    // This shareholder's shares for that user, still sealed to this shareholder.
    std::vector<std::string> closedShares;
    DateTime requestedAt;
    DateTime expiryDate;

    static ShamirRecoveryToApprove fromJsonMap(const boost::json::object& object);

    friend bool operator==(const ShamirRecoveryToApprove&,
                           const ShamirRecoveryToApprove&) = default;
};

struct ShamirRecoveryToApproveResponse {
    bool isShamirTrustedPerson = false;
    std::vector<ShamirRecoveryToApprove> pendingRecoveryRequests;

    static ShamirRecoveryToApproveResponse fromJsonMap(const boost::json::object& object);

    friend bool operator==(const ShamirRecoveryToApproveResponse&,
                           const ShamirRecoveryToApproveResponse&) = default;
};

// A device of the user that holds a password backup.
struct DeviceWithBackup {
    std::string name;
    std::string type;
    std::string osFamily;

    static DeviceWithBackup fromMap(const boost::json::object& object);

    friend bool operator==(const DeviceWithBackup&, const DeviceWithBackup&) = default;
};

// What the statuses of a started recovery share.
struct ShamirRecoveryStatusCommonInfo {
    std::optional<std::string> supportEmail;
    std::optional<DateTime> createdAt;
    std::optional<DateTime> expiryDate;

    // A request without an expiry date never expires.
    bool isExpired(const DateTime& now = DateTime::now()) const;

    friend bool operator==(const ShamirRecoveryStatusCommonInfo&,
                           const ShamirRecoveryStatusCommonInfo&) = default;
};

// "not_setup"
struct RecoveryNotAvailable {
    friend bool operator==(const RecoveryNotAvailable&, const RecoveryNotAvailable&) = default;
};

// "no_pending_recovery_request"
struct RecoveryNotStarted {
    friend bool operator==(const RecoveryNotStarted&, const RecoveryNotStarted&) = default;
};

// "pending" or "refused"
struct MissingShares : ShamirRecoveryStatusCommonInfo {
    bool isRefused = false;

    static MissingShares fromJson(const boost::json::object& object);

    friend bool operator==(const MissingShares&, const MissingShares&) = default;
};

// "ready"
struct RecoveryReady : ShamirRecoveryStatusCommonInfo {
    // Opened for the requester and sealed to its recovery key.
    std::vector<std::string> openShares;

    bool isRefused() const noexcept { return false; }

    static RecoveryReady fromJson(const boost::json::object& object);

    friend bool operator==(const RecoveryReady&, const RecoveryReady&) = default;
};

using ShamirRecoveryStatus =
    std::variant<RecoveryNotAvailable, RecoveryNotStarted, MissingShares, RecoveryReady>;

// From the reply's "status". Nullopt for a missing or unknown status, which the server client
// treats as an unexpected answer.
std::optional<ShamirRecoveryStatus> shamirRecoveryStatusFromJson(const boost::json::object& reply);

}  // namespace tessaly
