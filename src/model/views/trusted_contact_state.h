/*
 * Holds a trusted contact's identifier, name and status flags for the contact list. One struct
 * serves both as the constructor's argument and as the stored state, so the values cannot differ
 * between the two.
 */
#pragma once

#include <string>

namespace tessaly {

struct TrustedContactDTO;

// One trusted contact as the contact list shows it; the contact's server vault identifier is
// not carried.
class TrustedContactState {
public:
    // Fields may be named selectively when building a view: those left out become an empty text or
    // false.
    struct Fields {
        std::string id = {};
        std::string name = {};
        bool invitationPending = false;
        bool hasMyDataBackup = false;
        bool iHaveHisDataBackup = false;
        bool hasMyMasterPasswordBackup = false;
        bool iHaveHisMasterPasswordBackup = false;
    };

    explicit TrustedContactState(Fields fields);
    static TrustedContactState fromState(const TrustedContactDTO& contact);

    // The text accessors return references into the view, so copy the text if it must outlive the
    // view.
    const std::string& id() const noexcept { return m_fields.id; }
    const std::string& name() const noexcept { return m_fields.name; }
    bool invitationPending() const noexcept { return m_fields.invitationPending; }
    bool hasMyDataBackup() const noexcept { return m_fields.hasMyDataBackup; }
    bool iHaveHisDataBackup() const noexcept { return m_fields.iHaveHisDataBackup; }
    bool hasMyMasterPasswordBackup() const noexcept { return m_fields.hasMyMasterPasswordBackup; }
    bool iHaveHisMasterPasswordBackup() const noexcept
    {
        return m_fields.iHaveHisMasterPasswordBackup;
    }

    std::string toString() const;

private:
    Fields m_fields;
};

}  // namespace tessaly
