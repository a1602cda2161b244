#pragma once

#include <cstddef>
#include <string>

#include "model/elements/hash_code.h"

namespace tessaly {

// One trusted contact of a personal vault, as the trusted-contact events describe it.
struct TrustedContactDTO {
    // The contact relationship's identifier.
    std::string id = {};
    // The name the user gave the contact.
    std::string name = {};
    // The contact's vault identifier on the server.
    std::string serverVaultID = {};
    // The contact has not confirmed yet.
    bool invitationPending = false;
    bool hasMyDataBackup = false;
    bool iHaveHisDataBackup = false;
    bool hasMyMasterPasswordBackup = false;
    bool iHaveHisMasterPasswordBackup = false;

    std::string toString() const;
    std::size_t hashCode() const noexcept;

    friend bool operator==(const TrustedContactDTO&, const TrustedContactDTO&) = default;
};

}  // namespace tessaly

TESSALY_STD_HASH_FROM_HASH_CODE(tessaly::TrustedContactDTO)
