/*
 * Builds recovery records from JSON objects: requests waiting for a shareholder, devices with a
 * backup, and the state of the user's own recovery. For the last, shamirRecoveryStatusFromJson
 * looks at the "status" text and hands the whole reply to the matching type, which reads its
 * remaining fields itself. The details shared by started recoveries are optional, whereas the
 * shares of a ready one are required.
 */
#include "model/shamir/shamir_recovery.h"

#include "core/json_read.h"

namespace tessaly {

namespace {

// Absent or null: no date; a text that is not a date: no date; another type fails.
std::optional<DateTime> readLenientDate(const boost::json::object& object, std::string_view key)
{
    const auto text = json::readOptional<json::Text>(object, key);
    // An unreadable expiry date therefore ends up as no date, and isExpired then reports false.
    return text ? DateTime::tryParse(*text) : std::nullopt;
}

ShamirRecoveryStatusCommonInfo readCommonInfo(const boost::json::object& object)
{
    return {
        json::readOptional<json::Text>(object, "supportEmail"),
        readLenientDate(object, "createdAt"),
        readLenientDate(object, "expiryDate"),
    };
}

}  // namespace

ShamirRecoveryToApprove ShamirRecoveryToApprove::fromJsonMap(const boost::json::object& object)
{
    // Filled by position, with several neighbouring texts, so the order must match the struct's
    // fields.
    return {
        json::read<json::Integer>(object, "userVaultId"),
        json::read<json::Text>(object, "email"),
        json::read<json::Text>(object, "deviceName"),
        json::read<json::Text>(object, "osFamily"),
        json::read<json::Text>(object, "deviceType"),
        json::read<json::Text>(object, "recoveryPublicKey"),
        json::read<json::Text>(object, "bankName"),
        json::read<json::Integer>(object, "shamirConfigId"),
        json::read<json::ListOf<json::Text>>(object, "closedShares"),
        json::read<json::Date>(object, "requestedAt"),
        json::read<json::Date>(object, "expiryDate"),
    };
}

ShamirRecoveryToApproveResponse ShamirRecoveryToApproveResponse::fromJsonMap(
    const boost::json::object& object)
{
    return {
        json::read<json::Boolean>(object, "isShamirTrustedPerson"),
        json::read<json::ListOf<json::Using<&ShamirRecoveryToApprove::fromJsonMap>>>(
            object, "pendingRecoveryRequests"),
    };
}

DeviceWithBackup DeviceWithBackup::fromMap(const boost::json::object& object)
{
    // The identifier is not kept, but reading it makes a record fail when its "id" is neither text
    // nor null.
    json::readOptional<json::Text>(object, "id");
    return {
        json::readOr<json::Text>(object, "name", {}),
        json::readOr<json::Text>(object, "type", {}),
        json::readOr<json::Text>(object, "osFamily", {}),
    };
}

bool ShamirRecoveryStatusCommonInfo::isExpired(const DateTime& now) const
{
    // The presence test comes first because an empty optional must not be dereferenced.
    return expiryDate && expiryDate->isBefore(now);
}

MissingShares MissingShares::fromJson(const boost::json::object& object)
{
    MissingShares status{readCommonInfo(object)};
    // An absent status compares unequal to the text, so it counts as not refused.
    status.isRefused = json::readOptional<json::Text>(object, "status") == "refused";
    return status;
}

RecoveryReady RecoveryReady::fromJson(const boost::json::object& object)
{
    return {readCommonInfo(object), json::read<json::ListOf<json::Text>>(object, "openShares")};
}

std::optional<ShamirRecoveryStatus> shamirRecoveryStatusFromJson(const boost::json::object& reply)
{
    // A missing key gives a null pointer, and a status that is null or a number is not a string;
    // both end as nullopt instead of failing.
    const boost::json::value* status = reply.if_contains("status");
    if (status == nullptr || !status->is_string()) {
        return std::nullopt;
    }
    const boost::json::string& text = status->get_string();
    if (text == "not_setup") {
        return RecoveryNotAvailable{};
    }
    if (text == "no_pending_recovery_request") {
        return RecoveryNotStarted{};
    }
    // Both texts share one type; MissingShares::fromJson reads the status again to tell them
    // apart.
    if (text == "pending" || text == "refused") {
        return MissingShares::fromJson(reply);
    }
    if (text == "ready") {
        return RecoveryReady::fromJson(reply);
    }
    return std::nullopt;
}

}  // namespace tessaly
