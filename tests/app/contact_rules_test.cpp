// The trusted-contact screens' decisions without a window: the tile's menu and subtitle, the name
// check, the invitation message, and the recipient menu of a personal shared vault.
#include <gtest/gtest.h>

#include <QStringList>

#include "app/pages/contacts/contact_rules.h"
#include "app/pages/contacts/new_contact_pages.h"
#include "app/pages/shared_accesses/perso_shared_vault_infos_screen.h"
#include "app_test_support.h"
#include "stories/export/date_formatters.h"
#include "vaults/setup/pro_setup_story.h"

namespace tessaly {
namespace {

// Builds a contact from just the flags a case cares about. An empty name becomes "Bob", so no test
// can get a nameless contact through this helper. The fields are taken by value because they are
// changed and then moved into the state.
TrustedContactState contactWith(TrustedContactState::Fields fields)
{
    if (fields.name.empty()) fields.name = "Bob";
    return TrustedContactState(std::move(fields));
}

// The menu as it reads: labels, "—" for a divider, "# " before a heading.
QStringList menuText(const TrustedContactState& contact)
{
    // Flattens the menu to one string per entry, so a single list comparison checks labels, order
    // and dividers together. A heading takes its text from the entry itself, an action from
    // contactTileActionLabel, so a changed label fails here too.
    QStringList text;
    for (const ContactMenuEntry& entry : contactTileMenu(contact)) {
        switch (entry.kind) {
        case ContactMenuEntry::Kind::divider: text << QStringLiteral("—"); break;
        case ContactMenuEntry::Kind::heading: text << QStringLiteral("# ") + entry.heading; break;
        case ContactMenuEntry::Kind::action: text << contactTileActionLabel(entry.action); break;
        }
    }
    return text;
}

// A pending invitation overrides the backup flags: the first row sets two of them and still gets
// only the reinvite menu. Otherwise each flag swaps or adds one line. With hasMyDataBackup set,
// "Entrust data backup" becomes "Revoke data backup", while a backup held for the contact adds a
// recovery code action under their heading.
TEST(ContactTileMenu, FollowsTheContactsFlags)
{
    const struct {
        const char* what;
        // Designated initializers must follow the order in which Fields declares its members, so
        // reordering that struct breaks these rows at compile time. Flags left out keep their
        // defaults.
        TrustedContactState::Fields fields;
        QStringList menu;
    } cases[] = {
        {"pending invitation, whatever else is set",
         {.invitationPending = true, .hasMyDataBackup = true, .iHaveHisDataBackup = true},
         {"Reinvite", "—", "# Other actions", "Edit name", "Delete"}},
        {"no backups either way: the contact's heading stays with nothing under it",
         {},
         {"# My data", "Entrust data backup", "Send a backup of my master password", "—", "# My contact's data", "—",
          "# Other actions", "Edit name", "Delete"}},
        {"every backup either way",
         {.hasMyDataBackup = true, .iHaveHisDataBackup = true, .hasMyMasterPasswordBackup = true, .iHaveHisMasterPasswordBackup = true},
         {"# My data", "Revoke data backup", "Revoke master password backup", "—", "# My contact's data",
          "Generate a data recovery code", "Generate a master password recovery code", "—", "# Other actions", "Edit name",
          "Delete"}},
        {"only their master password",
         {.iHaveHisMasterPasswordBackup = true},
         {"# My data", "Entrust data backup", "Send a backup of my master password", "—", "# My contact's data",
          "Generate a master password recovery code", "—", "# Other actions", "Edit name", "Delete"}},
    };
    // EXPECT lets the loop go on after a mismatch, and the streamed description tells which row
    // failed.
    for (const auto& c : cases) EXPECT_EQ(menuText(contactWith(c.fields)), c.menu) << c.what;
}

TEST(ContactTileMenu, ActionsHaveTheirTextFormAndOnlyRevocationsAndDeletionAreRed)
{
    // The enumerator ends in an underscore because delete is a C++ keyword. The text form drops
    // it.
    EXPECT_EQ(toString(ContactTileAction::delete_), "ContactTileAction.delete");
    EXPECT_EQ(toString(ContactTileAction::giveBackupOfMyMasterPassword), "ContactTileAction.giveBackupOfMyMasterPassword");
    EXPECT_EQ(toString(ContactTileAction::initDataBackup), "ContactTileAction.initDataBackup");
    EXPECT_TRUE(isDestructive(ContactTileAction::cancelDataBackup));
    EXPECT_TRUE(isDestructive(ContactTileAction::cancelMasterPasswordBackup));
    EXPECT_TRUE(isDestructive(ContactTileAction::delete_));
    EXPECT_FALSE(isDestructive(ContactTileAction::initDataBackup));
    EXPECT_FALSE(isDestructive(ContactTileAction::reinvite));
}

TEST(ContactTileSubtitle, ListsEachSideUnderItsHeading)
{
    // Marks headings with "# " and other lines with two spaces, so a line that wrongly turns into
    // a heading, or the reverse, changes the compared text.
    const auto lines = [](TrustedContactState::Fields fields) {
        QStringList text;
        for (const ContactSubtitleLine& line : contactTileSubtitle(contactWith(std::move(fields))))
            text << (line.isHeading ? QStringLiteral("# ") : QStringLiteral("  ")) + line.text;
        return text;
    };
    // Unlike the menu, the subtitle shows a heading only when something stands under it: no flags
    // give an empty list, and a backup on one side gives that side's heading alone.
    EXPECT_EQ(lines({}), QStringList{});
    EXPECT_EQ(lines({.hasMyMasterPasswordBackup = true}), (QStringList{"# My data", "  My master password backup"}));
    EXPECT_EQ(lines({.hasMyDataBackup = true, .iHaveHisDataBackup = true, .iHaveHisMasterPasswordBackup = true}),
              (QStringList{"# My data", "  My data backup", "# My contact's data", "  Their data backup",
                           "  Their master password backup"}));
}

// Names are compared exactly, with no trimming or case folding: against a listed "Bob", both "bob"
// and "Bob " pass.
TEST(ContactNameValidator, RefusesEmptyAndExactNamesOfListedContacts)
{
    const std::vector<TrustedContactState> contacts{contactWith({.id = "1", .name = "Bob"}),
                                                    contactWith({.id = "2", .name = "Zoé K"})};
    const struct {
        const char* name;
        // A name that is allowed although a listed contact has it. It lifts only the duplicate
        // check, and only for that name: with "Bob" accepted, "Bob" passes, "Zoé K" is still taken
        // and an empty name is still required.
        std::optional<QString> accepted;
        std::optional<QString> error;
    } cases[] = {
        {"", std::nullopt, QStringLiteral("This field is required")},
        {"", QStringLiteral("Bob"), QStringLiteral("This field is required")},
        {"Bob", std::nullopt, QStringLiteral("Name already taken")},
        {"Zoé K", std::nullopt, QStringLiteral("Name already taken")},
        {"bob", std::nullopt, std::nullopt},
        {"Bob ", std::nullopt, std::nullopt},
        {"Bob", QStringLiteral("Bob"), std::nullopt},
        {"Zoé K", QStringLiteral("Bob"), QStringLiteral("Name already taken")},
        {"Carol", std::nullopt, std::nullopt},
    };
    // The table holds plain char strings, so fromUtf8 is needed to decode the "é" before it is
    // compared with the contact's name.
    for (const auto& c : cases)
        EXPECT_EQ(contactNameValidator(QString::fromUtf8(c.name), contacts, c.accepted), c.error) << c.name;
}

TEST(InvitationMessage, CarriesTheWebLinkWithTheEncodedNameAndTheExpiry)
{
    const DateTime expiry = DateTime::parse("2026-03-04T05:06:00.000Z");
    const QString code = QStringLiteral("inv12345-ABCDEFGH-12345678");
    // The name holds characters that would break the query if left raw: "&" would end the name
    // parameter and "#" would start the fragment, cutting off the code. They must come out as %26
    // and %23, and spaces as %20.
    const QString link = invitationWebLink(code, QStringLiteral("Ann & Bo #1"));
    EXPECT_EQ(link, QString::fromStdString("https://" + productWebHost()) +
                        QStringLiteral("/contact-protocol?name=Ann%20%26%20Bo%20%231&code=inv12345-ABCDEFGH-12345678"));
    // Everything after the first "?" is compared, which shows that an empty name keeps its
    // parameter and does not disturb the code.
    EXPECT_EQ(invitationWebLink(code, QString()).section(QLatin1Char('?'), 1), QStringLiteral("name=&code=") + code);

    const QStringList lines = invitationMessage(code, QStringLiteral("Ann & Bo #1"), expiry).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Hello,"));
    EXPECT_EQ(lines[1], QStringLiteral("I would like to be able to share password with you via Tessaly. It is a free and secure password manager app."));
    EXPECT_EQ(lines[2], QString());
    // The space before the full stop is part of the expected text and keeps the stop from running
    // into the link.
    EXPECT_EQ(lines[3], QStringLiteral("Simply click on this link to accept this invitation : ") + link + QStringLiteral(" ."));
    EXPECT_EQ(lines[4], QString());
    // The expected date and time come from the same formatters with "en", so this checks the
    // sentence and the locale, not the date format itself.
    EXPECT_EQ(lines[5], QStringLiteral("Notice this link is private and can only be used once. It cannot be shared. It will expire on ") +
                            QString::fromStdString(getLocalizedYMDSlashDateString(expiry, "en")) + QStringLiteral(" at ") +
                            QString::fromStdString(getLocalizedHmTimeString(expiry, "en")) + QStringLiteral("."));
}

TEST(ContactRestoreLinks, DifferOnlyInTheirHost)
{
    const QString code = QStringLiteral("t1234567-ABCDEFGH-12345678");
    EXPECT_EQ(ContactRestoreCodeScreen::restoreLink(ContactRestoreKind::dataBackup, code),
              QStringLiteral("tessaly://backup-protocol?code=") + code);
    EXPECT_EQ(ContactRestoreCodeScreen::restoreLink(ContactRestoreKind::masterPasswordBackup, code),
              QStringLiteral("tessaly://password-backup-protocol?code=") + code);
}

// Renders the menu as text, with the flags in the order persoContactMenu takes them. All four are
// bools, so swapping two would still compile.
QStringList recipientMenu(bool iAmOwner, bool iAmOnlyOwner, bool recipientIsOwner, bool isMine)
{
    QStringList text;
    for (const PersoContactMenuEntry& entry : persoContactMenu(iAmOwner, iAmOnlyOwner, recipientIsOwner, isMine)) {
        // An entry without an action is a divider. This check has to come before the action is
        // dereferenced below.
        if (!entry.action) {
            text << QStringLiteral("—");
            continue;
        }
        text << persoContactActionLabel(*entry.action) + (entry.enabled ? QString() : QStringLiteral(" (disabled)"));
    }
    return text;
}

// The only owner keeps both entries on their own row, but disabled. A reader can act only on their
// own row, where leaving stands alone without a divider; on others the menu is empty. The leading
// space in " Leave shared vault" and " Exclude from shared vault" belongs to the label and is
// compared as such.
TEST(PersoContactMenu, FollowsOwnershipAndWhoseRowItIs)
{
    const struct {
        const char* what;
        bool iAmOwner, iAmOnlyOwner, recipientIsOwner, isMine;
        QStringList menu;
    } cases[] = {
        {"the only owner's own row", true, true, true, true,
         {"Remove ownership (disabled)", "—", " Leave shared vault (disabled)"}},
        {"the only owner on a reader", true, true, false, false, {"Make owner", "—", " Exclude from shared vault"}},
        {"one of two owners, own row", true, false, true, true, {"Remove ownership", "—", " Leave shared vault"}},
        {"one of two owners on the other owner", true, false, true, false,
         {"Remove ownership", "—", " Exclude from shared vault"}},
        {"a reader's own row", false, false, false, true, {" Leave shared vault"}},
        {"a reader on an owner", false, false, true, false, {}},
        {"a reader on another reader", false, false, false, false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recipientMenu(c.iAmOwner, c.iAmOnlyOwner, c.recipientIsOwner, c.isMine), c.menu) << c.what;
    EXPECT_EQ(toString(PersoContactAction::makeNotOwner), "PersoContactAction.makeNotOwner");
    EXPECT_EQ(toString(PersoContactAction::exclude), "PersoContactAction.exclude");
}

}  // namespace
}  // namespace tessaly
