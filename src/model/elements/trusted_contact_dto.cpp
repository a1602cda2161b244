/*
 * Gives a trusted contact its debug text and its hash. Both cover all eight fields, the same ones
 * operator== compares. A new field has to be added to both lists by hand, while the defaulted
 * comparison picks it up by itself.
 */
#include "model/elements/trusted_contact_dto.h"

#include "core/hash_combine.h"
#include "model/elements/debug_text.h"

namespace tessaly {

std::string TrustedContactDTO::toString() const
{
    return DebugText("TrustedContactDTO(")
        .field("id", id)
        .field("name", name)
        .field("serverVaultID", serverVaultID)
        .field("invitationPending", invitationPending)
        .field("hasMyDataBackup", hasMyDataBackup)
        .field("iHaveHisDataBackup", iHaveHisDataBackup)
        .field("hasMyMasterPasswordBackup", hasMyMasterPasswordBackup)
        .field("iHaveHisMasterPasswordBackup", iHaveHisMasterPasswordBackup)
        .close();
}

std::size_t TrustedContactDTO::hashCode() const noexcept
{
    return hashValues(std::string_view("TrustedContactDTO"), id, name, serverVaultID,
                      invitationPending, hasMyDataBackup, iHaveHisDataBackup,
                      hasMyMasterPasswordBackup, iHaveHisMasterPasswordBackup);
}

}  // namespace tessaly
