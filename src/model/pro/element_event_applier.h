#pragma once

// What the professional vault and professional shared vault appliers have in common: the
// credential kinds (secure codes, internet accounts, connector accounts, folders, their trash)
// and the kinds both refuse. Internal to the two appliers.

#include <algorithm>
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
#include "model/pro/content_applier_rules.h"

namespace tessaly::content_rules {

using Text = const std::string&;
using OptionalText = const std::optional<std::string>&;
using Date = const DateTime&;
using Texts = const std::vector<std::string>&;
using Objects = const std::vector<boost::json::object>&;
using Totp = const std::optional<TotpUrlDescriptor>&;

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
    const char* sharedVaultAdministration;
};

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
        const std::string id = r(elId);
        const bool applied =
            create(c.secureCodeList, SecureCodeDTO{id, r(parentID), name, code, note});
        created(EventKind::createSecureCode, id, applied);
    }
    void deleteSecureCode(Text elId, Date deletedAt) override
    {
        moveToTrash(c.secureCodeList, c.trashedSecureCodeList, r(elId), deletedAt);
    }
    void editSecureCodeName(Text elId, Text name, Date) override
    {
        edit(c.secureCodeList, r(elId), [&](SecureCodeDTO& code) { code.name = name; });
    }
    void editSecureCodeCode(Text elId, Text code, Date) override
    {
        edit(c.secureCodeList, r(elId), [&](SecureCodeDTO& element) { element.code = code; });
    }
    void editSecureCodeNote(Text elId, OptionalText note, Date) override
    {
        edit(c.secureCodeList, r(elId), [&](SecureCodeDTO& code) { code.note = note; });
    }
    void moveSecureCode(Text elId, Text parentID, Date) override
    {
        const std::string parent = r(parentID);
        edit(c.secureCodeList, r(elId), [&](SecureCodeDTO& code) { code.parentID = parent; });
    }
    void restoreSecureCodeFromTrash(Text elId, Text newParentID) override
    {
        restore(c.secureCodeList, c.trashedSecureCodeList, r(elId), r(newParentID));
    }
    void permanentlyDeleteSecureCodeFromTrash(Text elId) override
    {
        purge(c.secureCodeList, c.trashedSecureCodeList, r(elId));
    }

    // --- Internet accounts ----------------------------------------------------------------

    void createInternetAccount(Text elId, Text name, Texts urls, Text login, Text pwd,
                               OptionalText note, Totp totp, Text parentID, Date date) override
    {
        const std::string id = r(elId);
        const bool applied =
            create(c.internetAccountList,
                   InternetAccountDTO{id, r(parentID), name, urls, login, pwd, note, totp});
        if (applied) {
            c.passwordHistory.push_back({id, pwd, date});
        }
        created(EventKind::createInternetAccount, id, applied);
    }
    void deleteInternetAccount(Text elId, Date deletedAt) override
    {
        moveToTrash(c.internetAccountList, c.trashedInternetAccountList, r(elId), deletedAt);
    }
    void editInternetAccountName(Text elId, Text name, Date) override
    {
        edit(c.internetAccountList, r(elId),
             [&](InternetAccountDTO& account) { account.name = name; });
    }
    void editInternetAccountLogin(Text elId, Text login, Date) override
    {
        edit(c.internetAccountList, r(elId),
             [&](InternetAccountDTO& account) { account.login = login; });
    }
    void editInternetAccountPassword(Text elId, Text pwd, Date date) override
    {
        const std::string id = r(elId);
        edit(c.internetAccountList, id,
             [&](InternetAccountDTO& account) { account.password = pwd; });
        // Recorded even for an account the content lacks.
        PasswordHistoryEntry entry{id, pwd, date};
        if (!m_rules.passwordEditSkipsRecordedEntry ||
            std::find(c.passwordHistory.begin(), c.passwordHistory.end(), entry) ==
                c.passwordHistory.end()) {
            c.passwordHistory.push_back(std::move(entry));
        }
    }
    void editInternetAccountUrls(Text elId, Texts urls, Date) override
    {
        edit(c.internetAccountList, r(elId),
             [&](InternetAccountDTO& account) { account.urls = urls; });
    }
    void editInternetAccountNote(Text elId, OptionalText note, Date) override
    {
        edit(c.internetAccountList, r(elId),
             [&](InternetAccountDTO& account) { account.note = note; });
    }
    void editInternetAccountTotp(Text elId, Totp totp, Date) override
    {
        edit(c.internetAccountList, r(elId),
             [&](InternetAccountDTO& account) { account.totpV2 = totp; });
    }
    void moveInternetAccount(Text elId, Text parentID, Date) override
    {
        const std::string parent = r(parentID);
        edit(c.internetAccountList, r(elId),
             [&](InternetAccountDTO& account) { account.parentID = parent; });
    }
    void restoreInternetAccountFromTrash(Text elId, Text newParentID) override
    {
        restore(c.internetAccountList, c.trashedInternetAccountList, r(elId), r(newParentID));
    }
    void permanentlyDeleteInternetAccountFromTrash(Text elId) override
    {
        const std::string id = r(elId);
        purge(c.internetAccountList, c.trashedInternetAccountList, id);
        std::erase_if(c.passwordHistory,
                      [&](const PasswordHistoryEntry& entry) { return entry.elementID == id; });
    }

    // --- Connector accounts: no trash -----------------------------------------------------

    void createConnectorAccount(Text elId, Text name, Text url, Text login, Text pwd,
                                OptionalText note, Text parentID, Date,
                                Objects accountData) override
    {
        create(c.connectorAccountList,
               ConnectorAccountDTO{r(elId), r(parentID), name, url, login, pwd, note, accountData});
    }
    void deleteConnectorAccount(Text elId) override { removeAll(c.connectorAccountList, r(elId)); }
    void editConnectorAccountName(Text elId, Text name, Date) override
    {
        edit(c.connectorAccountList, r(elId),
             [&](ConnectorAccountDTO& account) { account.name = name; });
    }
    void editConnectorAccountNote(Text elId, OptionalText note, Date) override
    {
        edit(c.connectorAccountList, r(elId),
             [&](ConnectorAccountDTO& account) { account.note = note; });
    }
    void editConnectorAccountData(Text elId, Objects accountData, Date) override
    {
        edit(c.connectorAccountList, r(elId),
             [&](ConnectorAccountDTO& account) { account.accountData = accountData; });
    }
    void moveConnectorAccount(Text elId, Text parentID, Date) override
    {
        const std::string parent = r(parentID);
        edit(c.connectorAccountList, r(elId),
             [&](ConnectorAccountDTO& account) { account.parentID = parent; });
    }

    // --- Folders: what a folder holds stays where it is, its own events move it ------------

    void createFolder(Text elId, Text name, Text parentID) override
    {
        create(c.folderList, FolderDTO{r(elId), name, r(parentID), false});
    }
    void deleteFolder(Text elId, Date deletedAt) override
    {
        moveToTrash(c.folderList, c.trashedFolderList, r(elId), deletedAt);
    }
    void editFolder(Text elId, Text name, Date) override
    {
        edit(c.folderList, r(elId), [&](FolderDTO& folder) { folder.name = name; });
    }
    void moveFolder(Text elId, Text parentID, Date) override
    {
        const std::string parent = r(parentID);
        edit(c.folderList, r(elId), [&](FolderDTO& folder) { folder.parentID = parent; });
    }
    void restoreFolderFromTrash(Text elId, Text newParentID) override
    {
        restore(c.folderList, c.trashedFolderList, r(elId), r(newParentID));
    }
    void permanentlyDeleteFolderFromTrash(Text elId) override
    {
        purge(c.folderList, c.trashedFolderList, r(elId));
    }

    void sharedVaultSetUniqueElement() override {}

    // --- Refused by both ------------------------------------------------------------------

    void addTrustedContact(Text, Text, Text) override { refuse(m_rules.trustedContact); }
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
    ElementEventApplier(Content& content, const ApplierRules& rules) : c(content), m_rules(rules) {}
    ~ElementEventApplier() = default;

    // The identifier to look for in place of one the event names.
    virtual std::string r(const std::string& id) const = 0;
    // After a creation of a secure code or an internet account, applied or skipped.
    virtual void created(EventKind, const std::string& id, bool applied) {}

    Content& c;

private:
    template <class Live, class Trashed>
    void purge(std::vector<Live>& live, std::vector<Trashed>& trash, const std::string& id)
    {
        removeAll(trash, id);
        if (m_rules.permanentDeletionPurgesLive) {
            removeAll(live, id);
        }
    }

    const ApplierRules& m_rules;
};

}  // namespace tessaly::content_rules
