#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "core/date_time.h"
#include "model/views/trusted_contact_state.h"

// What the trusted-contact screens decide without a window: the tile's menu and subtitle, the name
// check of the invitation forms and the invitation message.

namespace tessaly {

enum class ContactTileAction {
    initDataBackup,
    cancelDataBackup,
    cancelMasterPasswordBackup,
    generateDataBackupCode,
    generateMasterPasswordBackupCode,
    reinvite,
    edit,
    delete_,
    giveBackupOfMyMasterPassword,
};

// "ContactTileAction.delete".
std::string toString(ContactTileAction action);
QString contactTileActionLabel(ContactTileAction action);
// Revocations and deletion are drawn in the error red.
bool isDestructive(ContactTileAction action);

struct ContactMenuEntry {
    enum class Kind { action, heading, divider };
    Kind kind;
    ContactTileAction action = ContactTileAction::edit;
    QString heading = {};

    friend bool operator==(const ContactMenuEntry&, const ContactMenuEntry&) = default;
};

// The tile's menu for the contact's flags at this moment.
std::vector<ContactMenuEntry> contactTileMenu(const TrustedContactState& contact);

struct ContactSubtitleLine {
    QString text;
    bool isHeading;

    friend bool operator==(const ContactSubtitleLine&, const ContactSubtitleLine&) = default;
};
// Empty for a contact holding no backup either way.
std::vector<ContactSubtitleLine> contactTileSubtitle(const TrustedContactState& contact);

// "This field is required" for an empty name; "Name already taken" for the exact name of a listed
// contact, unless it is `acceptedName` (the contact being re-invited).
std::optional<QString> contactNameValidator(const QString& name, const std::vector<TrustedContactState>& contacts,
                                            const std::optional<QString>& acceptedName = std::nullopt);

// "https://<web host>/contact-protocol?name=<inviter>&code=<code>", both values percent-encoded.
QString invitationWebLink(const QString& code, const QString& inviterName);
// The message handed to a contact who is not next to the user, in the interface language; the
// expiry in local time.
QString invitationMessage(const QString& code, const QString& inviterName, const DateTime& expiry);

// The expiry's date and time in local time, in the interface language's locale.
QString localizedExpiryDate(const DateTime& expiry);
QString localizedExpiryTime(const DateTime& expiry);

}  // namespace tessaly
