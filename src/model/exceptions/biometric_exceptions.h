/*
 * Declares the failures of biometric unlock, split by base class into outcomes the user is to see
 * and faults of the app. Most come from a macro and carry nothing but their type and their name as
 * text. The two written out by hand also carry an error text.
 */
#pragma once

#include <string>

#include "model/exceptions/tessaly_exception.h"

// Biometric unlock and its set-up.

namespace tessaly {

TESSALY_PLAIN_EXCEPTION(BiometryNotUsedException, UserException);
TESSALY_PLAIN_EXCEPTION(BiometricCancelledByUserException, UserException);
TESSALY_PLAIN_EXCEPTION(BiometricFailedAuthException, UserException);
TESSALY_PLAIN_EXCEPTION(BiometricLockoutException, UserException);
TESSALY_PLAIN_EXCEPTION(BiometricSecurityUpdateRequiredException, UserException);
TESSALY_PLAIN_EXCEPTION(BiometricDeviseBusyException, UserException);
TESSALY_PLAIN_EXCEPTION(BiometricMissingDeviceException, UserException);
TESSALY_PLAIN_EXCEPTION(BiometricNotEnrolledException, UserException);
TESSALY_PLAIN_EXCEPTION(BiometricDisabledByPolicyException, UserException);
// From here on the base is ProgrammingError, so these are reported with a stack trace, while the
// ones above are only logged.
TESSALY_PLAIN_EXCEPTION(BiometricOkButCorruptException, ProgrammingError);
TESSALY_PLAIN_EXCEPTION(BiometricFailedDecryptionException, ProgrammingError);

// details: the error text, or "masterPassword is empty".
class BiometrySetupException final : public ProgrammingError {
public:
    explicit BiometrySetupException(std::string details);
};

// details: the biometric read's error text.
class BiometricOtherException final : public ProgrammingError {
public:
    explicit BiometricOtherException(std::string details);
};

}  // namespace tessaly
