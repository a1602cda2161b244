/*
 * Maps the server's status texts to two enums, and the enums to their diagnostic texts. Each table
 * is indexed by the enumerator's numeric value, so its order must follow the enum's declaration,
 * and a new enumerator needs an entry at the same position in both of its tables.
 */
#include "model/server/device_access_request.h"

#include <array>
#include <cstddef>

namespace tessaly {

namespace {

// In declaration order.
constexpr std::array<std::string_view, 3> kAccessServerTexts = {"AUTHORIZED", "PENDING",
                                                                 "MAIL_SENT"};
constexpr std::array<std::string_view, 3> kAccessTexts = {
    "DeviceAccessRequestResult.authorized", "DeviceAccessRequestResult.pending",
    "DeviceAccessRequestResult.mailSent"};
constexpr std::array<std::string_view, 2> kResetServerTexts = {"mail_sent", "pending_admin_check"};
constexpr std::array<std::string_view, 2> kResetTexts = {
    "PasswordResetRequestStatus.mailSent", "PasswordResetRequestStatus.pendingAdminCheck"};

template <class Enum, std::size_t N>
std::optional<Enum> fromServerText(const std::array<std::string_view, N>& texts,
                                   std::string_view text)
{
    // The match is exact, case included, and the position found becomes the enumerator: "PENDING"
    // is at index 1, which is DeviceAccessRequestResult::pending.
    for (std::size_t i = 0; i < N; ++i) {
        if (texts[i] == text) {
            return static_cast<Enum>(i);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<DeviceAccessRequestResult> deviceAccessRequestResultFromServer(std::string_view text)
{
    return fromServerText<DeviceAccessRequestResult>(kAccessServerTexts, text);
}

std::optional<PasswordResetRequestStatus> passwordResetRequestStatusFromServer(
    std::string_view text)
{
    return fromServerText<PasswordResetRequestStatus>(kResetServerTexts, text);
}

std::string_view toString(DeviceAccessRequestResult result)
{
    // at() throws std::out_of_range for a value without an entry, where [] would read past the
    // table.
    return kAccessTexts.at(static_cast<std::size_t>(result));
}

std::string_view toString(PasswordResetRequestStatus status)
{
    return kResetTexts.at(static_cast<std::size_t>(status));
}

}  // namespace tessaly
