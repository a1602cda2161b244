/*
 * Applies events to a professional content's lists, one visitor method for each event kind. An
 * event enters through apply, which has it call the matching method; that method passes the
 * identifiers through r and then changes the indexed lists with the helpers create, moveToTrash,
 * restore and purge. Kinds that do not belong here end in refuse, with a message mostly taken from
 * ApplierRules. The lists and the password history share the content's vectors for the whole run,
 * and removed elements leave those vectors only when the applier is destroyed.
 */
#pragma once

// What the professional vault and professional shared vault appliers have in common: the
// credential kinds (secure codes, internet accounts, connector accounts, folders, their trash)
// and the kinds both refuse. Internal to the two appliers. An applier serves one run of events
// on one content: its lists are indexed while it lives and put in order when it ends.

#include <stdexcept>
#include <string>

#include "model/elements/connector_account_dto.h"
#include "model/elements/folder_dto.h"
#include "model/elements/internet_account_dto.h"
#include "model/elements/password_history_entry.h"
#include "model/elements/secure_code_dto.h"
#include "model/elements/totp_url_descriptor.h"
#include "model/elements/trashed_folder_dto.h"
#include "model/elements/trashed_internet_account_dto.h"
#include "model/elements/trashed_secure_code_dto.h"
#include "model/events/event_kind.h"
#include "model/events/tessaly_event_visitor.h"
#include "model/events/tessaly_event.h"
#include "model/pro/content_applier_rules.h"
#include "model/pro/content_event_run.h"

namespace tessaly::content_rules {

using Text = const std::string&;
using OptionalText = const std::optional<std::string>&;
using Date = const DateTime&;
using Texts = const std::vector<std::string>&;
using Objects = const std::vector<boost::json::object>&;
using Totp = const std::optional<TotpUrlDescriptor>&;

// The refusing methods do nothing but call this, so a refused event leaves the lists and the
// history as they were and the next event can be applied.
[[noreturn]] inline void refuse(const char* message)
{
    throw std::runtime_error(message);
}

// Where the two contents differ on the kinds they share.
struct ApplierRules {
    // A permanent deletion also removes a live element of that identifier.
    bool permanentDeletionPurgesLive;
    // A password edit adds no history entry equal to one already recorded.
    bool passwordEditSkipsRecordedEntry;
    // The messages of the refused kinds.
    const char* trustedContact;
    const char* addDevice;
    const char* removeDevice;
    const char* updateMasterPassword;
    const char* generatePasswordBackupKey;
    // Shared by the creation, renaming, recipient and drop kinds; the two ownership kinds use
    // kNoPersoSharedVaultEvent instead.
    const char* sharedVaultAdministration;
};

// Outside ApplierRules because both contents refuse the ownership kinds with the same text.
inline constexpr const char* kNoPersoSharedVaultEvent =
    "No PERSO shared vault event on a PRO shared vault";

// `Content` holds the lists both contents name alike. `resolve` turns an identifier an event
// names into the one to look for.
template <class Content>
class ElementEventApplier : public TessalyEventVisitor {
public:
    // --- Secure codes ---------------------------------------------------------------------

    void createSecureCode(Text elId, Text name, Text code, Text parentID,
                          OptionalText note) override
    {
        // Resolved once, so that the list and the created hook see the same identifier, which may
        // differ from the one in the event.
        const std::string id = r(elId);
        const bool applied =
            create(m_secureCodes, SecureCodeDTO{id, r(parentID), name, code, note});
        // Told even when the identifier was already held and nothing was appended; `applied` tells
        // the two cases apart.
        created(EventKind::createSecureCode, id, applied);
    }
    void deleteSecureCode(Text elId, Date deletedAt) override
    {
        // With live elements 7, 8, 7 and an older 7 in the trash, deleting 7 leaves 8 live and one
        // 7 in the trash, made from the first live one. Without a live 7 the trash is left alone
        // too.
        moveToTrash(m_secureCodes, m_trashedSecureCodes, r(elId), deletedAt);
    }
    void editSecureCodeName(Text elId, Text name, Date) override
    {
        // Changes every element with the identifier, and none if there is none. The event's date
        // is ignored here as in the other edits of a field, so the order of application decides
        // which value stays.
        m_secureCodes.forEach(r(elId), [&](SecureCodeDTO& code) { code.name = name; });
    }
    void editSecureCodeCode(Text elId, Text code, Date) override
    {
        m_secureCodes.forEach(r(elId), [&](SecureCodeDTO& element) { element.code = code; });
    }
    void editSecureCodeNote(Text elId, OptionalText note, Date) override
    {
        // An empty optional clears the note.
        m_secureCodes.forEach(r(elId), [&](SecureCodeDTO& code) { code.note = note; });
    }
    void moveSecureCode(Text elId, Text parentID, Date) override
    {
        // Resolved before the loop, so that it is done once however many elements match. Nothing
        // checks that the parent is among the folders.
        const std::string parent = r(parentID);
        m_secureCodes.forEach(r(elId), [&](SecureCodeDTO& code) { code.parentID = parent; });
    }
    void restoreSecureCodeFromTrash(Text elId, Text newParentID) override
    {
        restore(m_secureCodes, m_trashedSecureCodes, r(elId), r(newParentID));
    }
    void permanentlyDeleteSecureCodeFromTrash(Text elId) override
    {
        purge(m_secureCodes, m_trashedSecureCodes, r(elId));
    }

    // --- Internet accounts ----------------------------------------------------------------

    void createInternetAccount(Text elId, Text name, Texts urls, Text login, Text pwd,
                               OptionalText note, Totp totp, Text parentID, Date date) override
    {
        const std::string id = r(elId);
        const bool applied =
            create(m_internetAccounts,
                   InternetAccountDTO{id, r(parentID), name, urls, login, pwd, note, totp});
        // A skipped creation must not record its password, since the account already in the list
        // never received it.
        if (applied) {
            m_history.append({id, pwd, date});
        }
        created(EventKind::createInternetAccount, id, applied);
    }
    void deleteInternetAccount(Text elId, Date deletedAt) override
    {
        // The history is left alone: the account may still come back from the trash, and only a
        // permanent deletion drops its entries.
        moveToTrash(m_internetAccounts, m_trashedInternetAccounts, r(elId), deletedAt);
    }
    void editInternetAccountName(Text elId, Text name, Date) override
    {
        m_internetAccounts.forEach(r(elId), [&](InternetAccountDTO& account) { account.name = name; });
    }
    void editInternetAccountLogin(Text elId, Text login, Date) override
    {
        m_internetAccounts.forEach(r(elId), [&](InternetAccountDTO& account) { account.login = login; });
    }
    void editInternetAccountPassword(Text elId, Text pwd, Date date) override
    {
        const std::string id = r(elId);
        m_internetAccounts.forEach(id, [&](InternetAccountDTO& account) { account.password = pwd; });
        // Recorded even for an account the content lacks.
        PasswordHistoryEntry entry{id, pwd, date};
        // The flag is tested first, so a content that records every edit never builds the index by
        // whole entry. The same edit applied twice to an empty history leaves one entry with the
        // flag set and two without it.
        if (!m_rules.passwordEditSkipsRecordedEntry || !m_history.records(entry)) {
            m_history.append(std::move(entry));
        }
    }
    void editInternetAccountUrls(Text elId, Texts urls, Date) override
    {
        // The new addresses replace the whole list; they are not merged with the old ones.
        m_internetAccounts.forEach(r(elId), [&](InternetAccountDTO& account) { account.urls = urls; });
    }
    void editInternetAccountNote(Text elId, OptionalText note, Date) override
    {
        m_internetAccounts.forEach(r(elId), [&](InternetAccountDTO& account) { account.note = note; });
    }
    void editInternetAccountTotp(Text elId, Totp totp, Date) override
    {
        m_internetAccounts.forEach(r(elId), [&](InternetAccountDTO& account) { account.totpV2 = totp; });
    }
    void moveInternetAccount(Text elId, Text parentID, Date) override
    {
        const std::string parent = r(parentID);
        m_internetAccounts.forEach(r(elId), [&](InternetAccountDTO& account) { account.parentID = parent; });
    }
    void restoreInternetAccountFromTrash(Text elId, Text newParentID) override
    {
        restore(m_internetAccounts, m_trashedInternetAccounts, r(elId), r(newParentID));
    }
    void permanentlyDeleteInternetAccountFromTrash(Text elId) override
    {
        const std::string id = r(elId);
        purge(m_internetAccounts, m_trashedInternetAccounts, id);
        // Done whatever purge found, so entries recorded for an account that the content lacks go
        // away as well.
        m_history.removeAccount(id);
    }

    // --- Connector accounts: no trash -----------------------------------------------------

    void createConnectorAccount(Text elId, Text name, Text url, Text login, Text pwd,
                                OptionalText note, Text parentID, Date,
                                Objects accountData) override
    {
        // An identifier already held leaves the existing account unchanged. Unlike internet
        // accounts, these get no history entry and no call to created.
        create(m_connectorAccounts,
               ConnectorAccountDTO{r(elId), r(parentID), name, url, login, pwd, note, accountData});
    }
    // Final: with no trash list for this type, no later event can restore the account.
    void deleteConnectorAccount(Text elId) override { m_connectorAccounts.removeAll(r(elId)); }
    void editConnectorAccountName(Text elId, Text name, Date) override
    {
        m_connectorAccounts.forEach(r(elId), [&](ConnectorAccountDTO& account) { account.name = name; });
    }
    void editConnectorAccountNote(Text elId, OptionalText note, Date) override
    {
        m_connectorAccounts.forEach(r(elId), [&](ConnectorAccountDTO& account) { account.note = note; });
    }
    void editConnectorAccountData(Text elId, Objects accountData, Date) override
    {
        m_connectorAccounts.forEach(r(elId), [&](ConnectorAccountDTO& account) { account.accountData = accountData; });
    }
    void moveConnectorAccount(Text elId, Text parentID, Date) override
    {
        const std::string parent = r(parentID);
        m_connectorAccounts.forEach(r(elId), [&](ConnectorAccountDTO& account) { account.parentID = parent; });
    }

    // --- Folders: what a folder holds stays where it is, its own events move it ------------

    void createFolder(Text elId, Text name, Text parentID) override
    {
        // FolderDTO takes the name before the parent, while the other elements created here take
        // the parent first. All are strings, so a swap would still compile.
        create(m_folders, FolderDTO{r(elId), name, r(parentID), false});
    }
    void deleteFolder(Text elId, Date deletedAt) override
    {
        moveToTrash(m_folders, m_trashedFolders, r(elId), deletedAt);
    }
    void editFolder(Text elId, Text name, Date) override
    {
        m_folders.forEach(r(elId), [&](FolderDTO& folder) { folder.name = name; });
    }
    void moveFolder(Text elId, Text parentID, Date) override
    {
        const std::string parent = r(parentID);
        m_folders.forEach(r(elId), [&](FolderDTO& folder) { folder.parentID = parent; });
    }
    void restoreFolderFromTrash(Text elId, Text newParentID) override
    {
        restore(m_folders, m_trashedFolders, r(elId), r(newParentID));
    }
    void permanentlyDeleteFolderFromTrash(Text elId) override
    {
        purge(m_folders, m_trashedFolders, r(elId));
    }

    // Accepted without effect rather than refused, so that a run containing this event goes on.
    void sharedVaultSetUniqueElement() override {}

    // One event of the run.
    void apply(const TessalyEvent& event) { event.when(*this); }

    // --- Refused by both ------------------------------------------------------------------

    void addTrustedContact(Text, Text, Text) override { refuse(m_rules.trustedContact); }
    // The contact kinds and all the backup kinds down to cancelContactPasswordBackup share one
    // message.
    void editTrustedContactName(Text, Text) override { refuse(m_rules.trustedContact); }
    void confirmTrustedContact(Text, Text) override { refuse(m_rules.trustedContact); }
    void dropTrustedContact(Text) override { refuse(m_rules.trustedContact); }
    void myDataBackup(Text) override { refuse(m_rules.trustedContact); }
    void cancelMyDataBackup(Text) override { refuse(m_rules.trustedContact); }
    void contactDataBackup(Text) override { refuse(m_rules.trustedContact); }
    void cancelContactDataBackup(Text) override { refuse(m_rules.trustedContact); }
    void myPasswordBackup(Text) override { refuse(m_rules.trustedContact); }
    void cancelMyPasswordBackup(Text) override { refuse(m_rules.trustedContact); }
    void contactPasswordBackup(Text, Text) override { refuse(m_rules.trustedContact); }
    void cancelContactPasswordBackup(Text) override { refuse(m_rules.trustedContact); }
    void addDevice(std::int64_t, Text, Text, Date) override { refuse(m_rules.addDevice); }
    void removeDevice(std::int64_t) override { refuse(m_rules.removeDevice); }
    void updateMasterPassword(std::int64_t, Text, Date) override
    {
        refuse(m_rules.updateMasterPassword);
    }
    void generatePasswordBackupKey(Text) override { refuse(m_rules.generatePasswordBackupKey); }
    void createSharedVault(Text, Text, Text) override { refuse(m_rules.sharedVaultAdministration); }
    void sharedVaultEditName(Text) override { refuse(m_rules.sharedVaultAdministration); }
    void sharedVaultAddRecipient(std::int64_t, Text, Text) override
    {
        refuse(m_rules.sharedVaultAdministration);
    }
    void sharedVaultRemoveRecipient(std::int64_t) override
    {
        refuse(m_rules.sharedVaultAdministration);
    }
    void dropSharedVault(Text) override { refuse(m_rules.sharedVaultAdministration); }
    void giveSharedVaultOwnership(std::int64_t) override { refuse(kNoPersoSharedVaultEvent); }
    void removeSharedVaultOwnership(std::int64_t) override { refuse(kNoPersoSharedVaultEvent); }

protected:
    // Only binds references: each list builds its index at the first search, so a run pays nothing
    // for lists its events do not touch. Both `content` and `rules` must outlive the applier.
    ElementEventApplier(Content& content, const ApplierRules& rules)
        : c(content),
          m_secureCodes(content.secureCodeList),
          m_internetAccounts(content.internetAccountList),
          m_connectorAccounts(content.connectorAccountList),
          m_folders(content.folderList),
          m_trashedSecureCodes(content.trashedSecureCodeList),
          m_trashedInternetAccounts(content.trashedInternetAccountList),
          m_trashedFolders(content.trashedFolderList),
          m_history(content.passwordHistory),
          m_rules(rules)
    {
    }
    // Protected, so that an applier cannot be deleted through this class. Destroying the list
    // members is what closes the holes left by removals.
    ~ElementEventApplier() = default;

    // The identifier to look for in place of one the event names.
    virtual std::string r(const std::string& id) const = 0;
    // After a creation of a secure code or an internet account, applied or skipped.
    virtual void created(EventKind, const std::string& id, bool applied) {}

    // For the kinds a derived applier handles itself. It must not add to, remove from or reorder
    // the lists indexed below through this reference, because their indexes hold positions that
    // would then point at the wrong elements.
    Content& c;

private:
    // If identifier 5 is both live and in the trash, the trash entry always goes, and the live
    // element goes only when permanentDeletionPurgesLive is set. An identifier found in neither
    // list is no error.
    template <class Live, class Trashed>
    void purge(IndexedList<Live>& live, IndexedList<Trashed>& trash, const std::string& id)
    {
        trash.removeAll(id);
        if (m_rules.permanentDeletionPurgesLive) {
            live.removeAll(id);
        }
    }

    // Each of these refers to a vector of the content. During the run that vector may still
    // contain removed elements, which searches by identifier no longer find.
    IndexedList<SecureCodeDTO> m_secureCodes;
    IndexedList<InternetAccountDTO> m_internetAccounts;
    IndexedList<ConnectorAccountDTO> m_connectorAccounts;
    IndexedList<FolderDTO> m_folders;
    // Separate indexes from the live ones, so an identifier can be live and in the trash at the
    // same time.
    IndexedList<TrashedSecureCodeDTO> m_trashedSecureCodes;
    IndexedList<TrashedInternetAccountDTO> m_trashedInternetAccounts;
    IndexedList<TrashedFolderDTO> m_trashedFolders;
    HistoryList m_history;
    // A reference, not a copy: the rules are read at each event that depends on them.
    const ApplierRules& m_rules;
};

// A run without remapping needs a map to refer to for as long as it lives. A temporary would be
// gone once the constructor returned, while this object lasts as long as the program.
inline const RemappedIds kNoRemapping;

}  // namespace tessaly::content_rules

namespace tessaly {

// The run's members, alike for both contents; each applier file gives its Applier (an
// ElementEventApplier) and instantiates them.
template <class Content>
ContentEventRun<Content>::ContentEventRun(Content& content) : ContentEventRun(content, content_rules::kNoRemapping)
{
}

// make_unique needs the complete Applier, so this can be instantiated only where the content's
// Applier is defined.
template <class Content>
ContentEventRun<Content>::ContentEventRun(Content& content, const RemappedIds& remappedIds)
    : m_applier(std::make_unique<Applier>(content, remappedIds))
{
}

// Defined here rather than in the class because deleting the Applier needs its full definition.
// This is the moment the content's lists are closed up.
template <class Content>
ContentEventRun<Content>::~ContentEventRun() = default;

template <class Content>
void ContentEventRun<Content>::apply(const TessalyEvent& event)
{
    // An exception from a refused kind passes straight to the caller and leaves the applier in
    // place for the next event.
    m_applier->apply(event);
}

}  // namespace tessaly
