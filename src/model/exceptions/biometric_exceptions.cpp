/*
 * Builds the two biometric failures that carry an error text, placing it both after the class name
 * in the text and in details().
 */
#include "model/exceptions/biometric_exceptions.h"

namespace tessaly {

BiometrySetupException::BiometrySetupException(std::string details)
    : ProgrammingError("BiometrySetupException " + details, details)
{
}

BiometricOtherException::BiometricOtherException(std::string details)
    : ProgrammingError("BiometricOtherException " + details, details)
{
}

}  // namespace tessaly
