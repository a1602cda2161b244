#pragma once

#include <string>

#include "model/exceptions/tessaly_exception.h"

// Stored and encrypted vault data, locked vaults and the folder tree.

namespace tessaly {

TESSALY_PLAIN_EXCEPTION(BadCryptoFormatException, UserException);
TESSALY_PLAIN_EXCEPTION(EmptyVaultDataException, ProgrammingError);
TESSALY_PLAIN_EXCEPTION(CorruptedVaultDataException, ProgrammingError);
TESSALY_PLAIN_EXCEPTION(VaultLockedException, ProgrammingError);
TESSALY_PLAIN_EXCEPTION(DecryptionException, ProgrammingError);
TESSALY_PLAIN_EXCEPTION(ReadFilesDirectoryException, ProgrammingError);

// Attaching a folder under its parent would close a loop. Reported, not thrown.
class FolderCycleException final : public UserException {
public:
    // The folder's identifier: its name is the user's data and stays out of logs.
    explicit FolderCycleException(std::string folder);

    const std::string& folder() const noexcept { return m_folder; }

private:
    std::string m_folder;
};

}  // namespace tessaly
