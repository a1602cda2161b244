/*
 * Builds the sharing failures that tell which vault or contact they concern.
 */
#include "model/exceptions/sharing_exceptions.h"

#include <utility>

namespace tessaly {

// The identifier stays out of the text, so a handler has to read it from sharedVaultId().
SharedVaultSecretKeyDecryptionError::SharedVaultSecretKeyDecryptionError(std::string sharedVaultId)
    : UserException("SharedVaultSecretKeyDecryptionError"),
      m_sharedVaultId(std::move(sharedVaultId))
{
}

ContactMessageDecryptionException::ContactMessageDecryptionException(std::string contactName)
    : ProgrammingError("ContactMessageDecryptionException"), m_contactName(std::move(contactName))
{
}

// Identifier 12 and name "Ops" give a text ending in "12, Ops"; the name is copied there before
// the field takes it.
UnableToDecryptProSharedVaultException::UnableToDecryptProSharedVaultException(
    std::int64_t sharedVaultId, std::string sharedVaultName)
    : ProgrammingError("UnableToDecryptProSharedVaultException " + std::to_string(sharedVaultId) +
                       ", " + sharedVaultName),
      m_sharedVaultId(sharedVaultId),
      m_sharedVaultName(std::move(sharedVaultName))
{
}

}  // namespace tessaly
