#pragma once

#include <optional>
#include <string_view>

namespace tessaly {

// Outcome of a professional device access request ("authorizationStatus").
enum class DeviceAccessRequestResult { authorized, pending, mailSent };
// Outcome of a professional master password reset request ("resetStatus").
enum class PasswordResetRequestStatus { mailSent, pendingAdminCheck };

// Nullopt for a text the server is not expected to send.
std::optional<DeviceAccessRequestResult> deviceAccessRequestResultFromServer(std::string_view text);
std::optional<PasswordResetRequestStatus> passwordResetRequestStatusFromServer(
    std::string_view text);

// "DeviceAccessRequestResult.mailSent", the diagnostic form.
std::string_view toString(DeviceAccessRequestResult result);
std::string_view toString(PasswordResetRequestStatus status);

}  // namespace tessaly
