#include "model/server/device_access_request.h"

namespace tessaly {

std::optional<DeviceAccessRequestResult> deviceAccessRequestResultFromServer(std::string_view text)
{
    if (text == "AUTHORIZED") {
        return DeviceAccessRequestResult::authorized;
    }
    if (text == "PENDING") {
        return DeviceAccessRequestResult::pending;
    }
    if (text == "MAIL_SENT") {
        return DeviceAccessRequestResult::mailSent;
    }
    return std::nullopt;
}

std::optional<PasswordResetRequestStatus> passwordResetRequestStatusFromServer(
    std::string_view text)
{
    if (text == "mail_sent") {
        return PasswordResetRequestStatus::mailSent;
    }
    if (text == "pending_admin_check") {
        return PasswordResetRequestStatus::pendingAdminCheck;
    }
    return std::nullopt;
}

std::string_view toString(DeviceAccessRequestResult result)
{
    switch (result) {
    case DeviceAccessRequestResult::authorized:
        return "DeviceAccessRequestResult.authorized";
    case DeviceAccessRequestResult::pending:
        return "DeviceAccessRequestResult.pending";
    case DeviceAccessRequestResult::mailSent:
        return "DeviceAccessRequestResult.mailSent";
    }
    return {};
}

std::string_view toString(PasswordResetRequestStatus status)
{
    switch (status) {
    case PasswordResetRequestStatus::mailSent:
        return "PasswordResetRequestStatus.mailSent";
    case PasswordResetRequestStatus::pendingAdminCheck:
        return "PasswordResetRequestStatus.pendingAdminCheck";
    }
    return {};
}

}  // namespace tessaly
