#pragma once

#include <cstdint>
#include <string>

#include "model/exceptions/tessaly_exception.h"

// Shared vaults, trusted contacts, their backups and the user's public keys.

namespace tessaly {

TESSALY_PLAIN_EXCEPTION(SharingPublicKeyMismatchException, UserException);
TESSALY_PLAIN_EXCEPTION(SigningPublicKeyMismatchException, UserException);
TESSALY_PLAIN_EXCEPTION(PendingInvitationException, UserException);
TESSALY_PLAIN_EXCEPTION(RevokedContactException, UserException);
TESSALY_PLAIN_EXCEPTION(SharedVaultAccessRevokedException, UserException);
// The organisation server refuses a write to a shared vault ("insufficient_rights"): the user's
// access level no longer allows it.
TESSALY_PLAIN_EXCEPTION(SharedVaultInsufficientRightsException, UserException);
TESSALY_PLAIN_EXCEPTION(SharedVaultMissingException, UserException);
TESSALY_PLAIN_EXCEPTION(SelfInvitationException, UserException);
TESSALY_PLAIN_EXCEPTION(ContactInvitationRevokedException, UserException);
TESSALY_PLAIN_EXCEPTION(MoveSharedVaultInsideSharedVaultException, UserException);
TESSALY_PLAIN_EXCEPTION(CannotShareAFolderAlreadyContainingASharedFolder, UserException);
TESSALY_PLAIN_EXCEPTION(LastOwnerException, UserException);
TESSALY_PLAIN_EXCEPTION(MissingVaultSyncIdException, UserException);
TESSALY_PLAIN_EXCEPTION(PasswordChangeAbortedForBackupError, ProgrammingError);
TESSALY_PLAIN_EXCEPTION(NoMasterPasswordBackupForThisContact, ProgrammingError);
TESSALY_PLAIN_EXCEPTION(NoDataBackupForThisContact, ProgrammingError);
TESSALY_PLAIN_EXCEPTION(CannotDecryptBackupData, ProgrammingError);

// The secret key of a professional shared vault, sealed to the user's sharing key, did not open.
class SharedVaultSecretKeyDecryptionError final : public UserException {
public:
    // The shared vault's server identifier in decimal.
    explicit SharedVaultSecretKeyDecryptionError(std::string sharedVaultId);

    const std::string& sharedVaultId() const noexcept { return m_sharedVaultId; }

private:
    std::string m_sharedVaultId;
};

class ContactMessageDecryptionException final : public ProgrammingError {
public:
    explicit ContactMessageDecryptionException(std::string contactName);

    const std::string& contactName() const noexcept { return m_contactName; }

private:
    std::string m_contactName;
};

class UnableToDecryptProSharedVaultException final : public ProgrammingError {
public:
    UnableToDecryptProSharedVaultException(std::int64_t sharedVaultId, std::string sharedVaultName);

    std::int64_t sharedVaultId() const noexcept { return m_sharedVaultId; }
    const std::string& sharedVaultName() const noexcept { return m_sharedVaultName; }

private:
    std::int64_t m_sharedVaultId;
    std::string m_sharedVaultName;
};

}  // namespace tessaly
