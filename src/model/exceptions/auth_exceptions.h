#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/date_time.h"
#include "model/exceptions/tessaly_exception.h"

// Authentication, device authorisation, password reset and app admission.

namespace tessaly {

TESSALY_PLAIN_EXCEPTION(WrongMasterPasswordException, UserException);
TESSALY_PLAIN_EXCEPTION(PendingAuthorizationException, UserException);
TESSALY_PLAIN_EXCEPTION(PendingAdminAuthorizationException, UserException);
TESSALY_PLAIN_EXCEPTION(UnauthorizedEmailAddressException, UserException);
TESSALY_PLAIN_EXCEPTION(UserDeactivatedException, UserException);
TESSALY_PLAIN_EXCEPTION(UnauthorizedOSException, UserException);
TESSALY_PLAIN_EXCEPTION(WrongValidationCodeException, UserException);
TESSALY_PLAIN_EXCEPTION(ExpiredCodeException, UserException);
TESSALY_PLAIN_EXCEPTION(SSOEmailMismatchException, UserException);
// No web browser could be started for a single sign-on page.
TESSALY_PLAIN_EXCEPTION(WebBrowserUnavailableException, UserException);
// The organisation's identity provider gave no usable configuration for a single sign-on.
TESSALY_PLAIN_EXCEPTION(IdentityProviderUnavailableException, UserException);
TESSALY_PLAIN_EXCEPTION(PasswordBackupDecryptionException, UserException);
TESSALY_PLAIN_EXCEPTION(PasswordResetRequestNotYetAuthorizedException, UserException);
TESSALY_PLAIN_EXCEPTION(PasswordResetRequestNotFoundException, UserException);
TESSALY_PLAIN_EXCEPTION(PasswordResetRequestBadTokenException, UserException);
TESSALY_PLAIN_EXCEPTION(PasswordResetRequestExpiredTokenException, UserException);
TESSALY_PLAIN_EXCEPTION(DeprecatedAppException, UserException);
TESSALY_PLAIN_EXCEPTION(BadDeviceChallengeResponse, ProgrammingError);

// This device was revoked from the vault, as the organisation server ("revoked") or the personal
// server ("device_revoked") says, or an administrator deactivated it ("revoked_by_admin"). A
// synchronisation that finds it also tells how many changes made on this device were still
// waiting to be sent, and the elements they were about when it knows them: they never will be.
// The text is the class name.
template <class Tag>
class DeviceRevokedException final : public UserException {
public:
    explicit DeviceRevokedException(std::size_t unsentChanges = 0, std::vector<std::string> changedElements = {})
        : UserException(Tag::kName), m_unsentChanges(unsentChanges), m_changedElements(std::move(changedElements))
    {
    }

    std::size_t unsentChanges() const noexcept { return m_unsentChanges; }
    // Each once, as the vault names them.
    const std::vector<std::string>& changedElements() const noexcept { return m_changedElements; }

private:
    std::size_t m_unsentChanges;
    std::vector<std::string> m_changedElements;
};

struct ProDeviceRevokedTag {
    static constexpr const char* kName = "ProDeviceRevokedException";
};
struct PersoDeviceRevokedTag {
    static constexpr const char* kName = "PersoDeviceRevokedException";
};
struct RevokedByAdminTag {
    static constexpr const char* kName = "RevokedByAdminException";
};
using ProDeviceRevokedException = DeviceRevokedException<ProDeviceRevokedTag>;
using PersoDeviceRevokedException = DeviceRevokedException<PersoDeviceRevokedTag>;
using RevokedByAdminException = DeviceRevokedException<RevokedByAdminTag>;

class AuthBlockedException final : public UserException {
public:
    explicit AuthBlockedException(DateTime nextRetryDate);

    const DateTime& nextRetryDate() const noexcept { return m_nextRetryDate; }
    // Whole seconds from `now` to the retry date, truncated toward zero.
    std::int64_t seconds(const DateTime& now = DateTime::now()) const;

private:
    DateTime m_nextRetryDate;
};

class NewEmailAddressException final : public UserException {
public:
    explicit NewEmailAddressException(std::string newEmailAddress);

    const std::string& newEmailAddress() const noexcept { return m_newEmailAddress; }

private:
    std::string m_newEmailAddress;
};

// details: the protocol's error description, else its error code.
class SSOProgrammingError final : public ProgrammingError {
public:
    explicit SSOProgrammingError(std::string details,
                                 std::optional<std::string> stackTrace = std::nullopt);
};

}  // namespace tessaly
