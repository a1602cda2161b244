/*
 * Copies a contact record into a view for the contact list and renders it as debug text. The view
 * stores the whole field struct as one member, so the constructor only moves it in and the
 * accessors read from it.
 */
#include "model/views/trusted_contact_state.h"

#include <utility>

#include "model/elements/debug_text.h"
#include "model/elements/trusted_contact_dto.h"

namespace tessaly {

TrustedContactState::TrustedContactState(Fields fields) : m_fields(std::move(fields)) {}

TrustedContactState TrustedContactState::fromState(const TrustedContactDTO& contact)
{
    // Each flag is paired by name, as the backup flags differ only in direction and kind. A flag
    // left out here would compile and read as false, so a new field needs a line here as well as
    // in the struct.
    return TrustedContactState({.id = contact.id,
                                .name = contact.name,
                                .invitationPending = contact.invitationPending,
                                .hasMyDataBackup = contact.hasMyDataBackup,
                                .iHaveHisDataBackup = contact.iHaveHisDataBackup,
                                .hasMyMasterPasswordBackup = contact.hasMyMasterPasswordBackup,
                                .iHaveHisMasterPasswordBackup =
                                    contact.iHaveHisMasterPasswordBackup});
}

std::string TrustedContactState::toString() const
{
    // The fields are listed one by one, so a new one shows up only once it is added here.
    return DebugText("TrustedContactState(")
        .field("id", m_fields.id)
        .field("name", m_fields.name)
        .field("invitationPending", m_fields.invitationPending)
        .field("hasMyDataBackup", m_fields.hasMyDataBackup)
        .field("iHaveHisDataBackup", m_fields.iHaveHisDataBackup)
        .field("hasMyMasterPasswordBackup", m_fields.hasMyMasterPasswordBackup)
        .field("iHaveHisMasterPasswordBackup", m_fields.iHaveHisMasterPasswordBackup)
        .close();
}

}  // namespace tessaly
