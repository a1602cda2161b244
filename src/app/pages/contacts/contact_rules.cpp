/*
 * Decides what the contact pages show and accept, without touching a widget: the entries of a
 * tile's menu, its subtitle lines, whether a typed name will do, and the text of an invitation.
 * Menu and subtitle are both derived from the backup flags of a TrustedContactState and come back
 * as lists in display order. The invitation message is put together from the web link and the
 * localized expiry date and time. Nothing is remembered between calls, so a changed contact needs
 * its lists computed again.
 */
#include "app/pages/contacts/contact_rules.h"

#include <array>

#include <QCoreApplication>

#include "core/uri_component.h"
#include "stories/export/date_formatters.h"
#include "ui/l10n/language.h"
#include "vaults/setup/pro_setup_story.h"

namespace tessaly {
namespace {

ContactMenuEntry actionEntry(ContactTileAction action)
{
    return {ContactMenuEntry::Kind::action, action};
}

ContactMenuEntry headingEntry(QString text)
{
    // The action here is only a filler for the field, so read an entry's kind before its action,
    // or a heading would pass for an edit.
    return {ContactMenuEntry::Kind::heading, ContactTileAction::edit, std::move(text)};
}

ContactMenuEntry dividerEntry()
{
    return {ContactMenuEntry::Kind::divider};
}

}  // namespace

std::string toString(ContactTileAction action)
{
    // The enumerator's value is the index into this table, so the names must stand in the order of
    // the enum. A new action needs its name at the matching place and a larger array size, since
    // the lookup has no bounds check.
    static constexpr std::array<const char*, 9> names{
        "initDataBackup", "cancelDataBackup", "cancelMasterPasswordBackup", "generateDataBackupCode",
        "generateMasterPasswordBackupCode", "reinvite", "edit", "delete", "giveBackupOfMyMasterPassword"};
    return std::string("ContactTileAction.") + names[static_cast<std::size_t>(action)];
}

QString contactTileActionLabel(ContactTileAction action)
{
    // There is no default case, which lets a compiler warn when a new action has no label. The
    // empty string at the end is reached only by a value outside those listed.
    switch (action) {
    case ContactTileAction::initDataBackup: return QCoreApplication::translate("ContactListView", "Entrust data backup");
    case ContactTileAction::cancelDataBackup: return QCoreApplication::translate("ContactListView", "Revoke data backup");
    case ContactTileAction::cancelMasterPasswordBackup: return QCoreApplication::translate("ContactListView", "Revoke master password backup");
    case ContactTileAction::giveBackupOfMyMasterPassword: return QCoreApplication::translate("ContactListView", "Send a backup of my master password");
    case ContactTileAction::generateDataBackupCode: return QCoreApplication::translate("ContactListView", "Generate a data recovery code");
    case ContactTileAction::generateMasterPasswordBackupCode: return QCoreApplication::translate("ContactListView", "Generate a master password recovery code");
    case ContactTileAction::reinvite: return QCoreApplication::translate("ContactListView", "Reinvite");
    case ContactTileAction::edit: return QCoreApplication::translate("ContactListView", "Edit name");
    case ContactTileAction::delete_: return QCoreApplication::translate("ContactListView", "Delete");
    }
    return {};
}

bool isDestructive(ContactTileAction action)
{
    // An action not named here counts as harmless, so a new one that removes something has to be
    // added by hand.
    return action == ContactTileAction::cancelDataBackup || action == ContactTileAction::cancelMasterPasswordBackup ||
           action == ContactTileAction::delete_;
}

std::vector<ContactMenuEntry> contactTileMenu(const TrustedContactState& contact)
{
    std::vector<ContactMenuEntry> entries;
    // While the invitation is pending, the backup flags are not consulted: the menu offers
    // reinviting, then editing and deleting under their own heading.
    if (contact.invitationPending()) {
        entries = {actionEntry(ContactTileAction::reinvite), dividerEntry(), headingEntry(QCoreApplication::translate("ContactListView", "Other actions")),
                   actionEntry(ContactTileAction::edit), actionEntry(ContactTileAction::delete_)};
        return entries;
    }
    entries.push_back(headingEntry(QCoreApplication::translate("ContactListView", "My data")));
    // Each of my two backups gives exactly one entry, either to revoke it or to give it. A contact
    // holding my data backup but not my master password backup gets cancelDataBackup followed by
    // giveBackupOfMyMasterPassword.
    entries.push_back(actionEntry(contact.hasMyDataBackup() ? ContactTileAction::cancelDataBackup
                                                            : ContactTileAction::initDataBackup));
    entries.push_back(actionEntry(contact.hasMyMasterPasswordBackup() ? ContactTileAction::cancelMasterPasswordBackup
                                                                      : ContactTileAction::giveBackupOfMyMasterPassword));
    entries.push_back(dividerEntry());
    entries.push_back(headingEntry(QCoreApplication::translate("ContactListView", "My contact's data")));
    if (contact.iHaveHisDataBackup()) entries.push_back(actionEntry(ContactTileAction::generateDataBackupCode));
    if (contact.iHaveHisMasterPasswordBackup())
        entries.push_back(actionEntry(ContactTileAction::generateMasterPasswordBackupCode));
    entries.push_back(dividerEntry());
    entries.push_back(headingEntry(QCoreApplication::translate("ContactListView", "Other actions")));
    entries.push_back(actionEntry(ContactTileAction::edit));
    entries.push_back(actionEntry(ContactTileAction::delete_));
    return entries;
}

std::vector<ContactSubtitleLine> contactTileSubtitle(const TrustedContactState& contact)
{
    std::vector<ContactSubtitleLine> lines;
    // The true flag marks a heading, pushed only when at least one line will follow it. A contact
    // that holds just my master password backup yields two lines, "My data" and "My master
    // password backup"; with no backup either way the list is empty.
    if (contact.hasMyDataBackup() || contact.hasMyMasterPasswordBackup()) lines.push_back({QCoreApplication::translate("ContactListView", "My data"), true});
    if (contact.hasMyDataBackup()) lines.push_back({QCoreApplication::translate("ContactListView", "My data backup"), false});
    if (contact.hasMyMasterPasswordBackup()) lines.push_back({QCoreApplication::translate("ContactListView", "My master password backup"), false});
    if (contact.iHaveHisDataBackup() || contact.iHaveHisMasterPasswordBackup())
        lines.push_back({QCoreApplication::translate("ContactListView", "My contact's data"), true});
    if (contact.iHaveHisDataBackup()) lines.push_back({QCoreApplication::translate("ContactListView", "Their data backup"), false});
    if (contact.iHaveHisMasterPasswordBackup()) lines.push_back({QCoreApplication::translate("ContactListView", "Their master password backup"), false});
    return lines;
}

std::optional<QString> contactNameValidator(const QString& name, const std::vector<TrustedContactState>& contacts,
                                            const std::optional<QString>& acceptedName)
{
    // Tested first, so an empty name is refused even if it equals the accepted one.
    if (name.isEmpty()) return QCoreApplication::translate("NewContactScreen", "This field is required");
    // Must come before the search for duplicates: when the contacts include the one being renamed,
    // its present name would otherwise be reported as taken.
    if (acceptedName && name == *acceptedName) return std::nullopt;
    const std::string typed = name.toStdString();
    for (const TrustedContactState& contact : contacts) {
        // The comparison is exact, including case and spaces, so "anna" is accepted beside "Anna".
        if (contact.name() == typed) return QCoreApplication::translate("NewContactScreen", "Name already taken");
    }
    return std::nullopt;
}

QString invitationWebLink(const QString& code, const QString& inviterName)
{
    // Name and code are encoded one by one, before they are joined, so that a reserved character
    // in either cannot break up the query. The name "A&B" goes in as "A%26B" and leaves the "&"
    // before "code" as the only separator.
    return QString::fromStdString("https://" + productWebHost() + "/contact-protocol?name=" +
                                  encodeUriComponent(inviterName.toStdString()) +
                                  "&code=" + encodeUriComponent(code.toStdString()));
}

QString localizedExpiryDate(const DateTime& expiry)
{
    // The locale is read at each call, so the text follows the language in force when it is built
    // and is not updated afterwards.
    return QString::fromStdString(getLocalizedYMDSlashDateString(expiry, Language::localeName().toStdString()));
}

QString localizedExpiryTime(const DateTime& expiry)
{
    return QString::fromStdString(getLocalizedHmTimeString(expiry, Language::localeName().toStdString()));
}

QString invitationMessage(const QString& code, const QString& inviterName, const DateTime& expiry)
{
    // Each element is one line of the message, and the empty strings become the blank lines around
    // the link. Spaces at the edges of the translated pieces count: the one in " ." keeps the full
    // stop from running into the link. They are also part of the lookup keys, so trimming them
    // would lose the translation.
    const QStringList lines{
        QCoreApplication::translate("NewContactQRScreen", "Hello,"),
        QCoreApplication::translate("NewContactQRScreen", "I would like to be able to share password with you via Tessaly. It is a free and secure password manager app."),
        QString(),
        QCoreApplication::translate("NewContactQRScreen", "Simply click on this link to accept this invitation : ") + invitationWebLink(code, inviterName) + QCoreApplication::translate("NewContactQRScreen", " ."),
        QString(),
        QCoreApplication::translate("NewContactQRScreen", "Notice this link is private and can only be used once. It cannot be shared. It will expire on ") +
            localizedExpiryDate(expiry) + QCoreApplication::translate("NewContactQRScreen", " at ") + localizedExpiryTime(expiry) + QStringLiteral("."),
    };
    return lines.join(QLatin1Char('\n'));
}

}  // namespace tessaly
