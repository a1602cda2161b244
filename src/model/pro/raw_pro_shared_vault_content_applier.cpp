// RawProSharedVaultContent::applyEvent: how each event kind changes a professional shared vault.

#include <stdexcept>

#include "model/elements/element_id.h"
#include "model/elements/totp_url_descriptor.h"
#include "model/events/tessaly_event.h"
#include "model/events/tessaly_event_visitor.h"
#include "model/pro/content_applier_rules.h"
#include "model/pro/raw_pro_shared_vault_content.h"

namespace tessaly {

namespace {

namespace rules = content_rules;

using Text = const std::string&;
using OptionalText = const std::optional<std::string>&;
using Date = const DateTime&;
using Texts = const std::vector<std::string>&;
using Objects = const std::vector<boost::json::object>&;
using Totp = const std::optional<TotpUrlDescriptor>&;

constexpr const char* kNoCreditCard = "No credit card on a shared vault";
constexpr const char* kNoIban = "No iban on a shared vault";
constexpr const char* kNoTrustedContact = "No trusted contact on a shared vault";
constexpr const char* kNoSharedVaultEvent = "No shared vault event on a shared vault";
constexpr const char* kNoPersoSharedVaultEvent = "No PERSO shared vault event on a PRO shared vault";

[[noreturn]] void refuse(const char* message)
{
    throw std::runtime_error(message);
}

class ProSharedVaultApplier final : public TessalyEventVisitor {
public:
    ProSharedVaultApplier(RawProSharedVaultContent& content, const RemappedIds& remappedIds)
        : c(content), m_remappedIds(remappedIds)
    {
    }

    // --- Secure codes ---------------------------------------------------------------------

    void createSecureCode(Text elId, Text name, Text code, Text parentID, OptionalText note) override
    {
        rules::create(c.secureCodeList, SecureCodeDTO{r(elId), r(parentID), name, code, note});
    }
    void deleteSecureCode(Text elId, Date deletedAt) override
    {
        rules::moveToTrash(c.secureCodeList, c.trashedSecureCodeList, r(elId),
                           [&](const SecureCodeDTO& code) { return rules::trashed(code, deletedAt); });
    }
    void editSecureCodeName(Text elId, Text name, Date) override
    {
        rules::edit(c.secureCodeList, r(elId), [&](SecureCodeDTO& code) { code.name = name; });
    }
    void editSecureCodeCode(Text elId, Text code, Date) override
    {
        rules::edit(c.secureCodeList, r(elId), [&](SecureCodeDTO& element) { element.code = code; });
    }
    void editSecureCodeNote(Text elId, OptionalText note, Date) override
    {
        rules::edit(c.secureCodeList, r(elId), [&](SecureCodeDTO& code) { code.note = note; });
    }
    void moveSecureCode(Text elId, Text parentID, Date) override
    {
        const std::string parent = r(parentID);
        rules::edit(c.secureCodeList, r(elId), [&](SecureCodeDTO& code) { code.parentID = parent; });
    }
    void restoreSecureCodeFromTrash(Text elId, Text newParentID) override
    {
        rules::restore(c.secureCodeList, c.trashedSecureCodeList, r(elId),
                       [&](const TrashedSecureCodeDTO& code) {
                           return rules::restored(code, r(newParentID));
                       });
    }
    void permanentlyDeleteSecureCodeFromTrash(Text elId) override
    {
        const std::string id = r(elId);
        rules::removeAll(c.trashedSecureCodeList, id);
        rules::removeAll(c.secureCodeList, id);
    }

    // --- Internet accounts ----------------------------------------------------------------

    void createInternetAccount(Text elId, Text name, Texts urls, Text login, Text pwd,
                               OptionalText note, Totp totp, Text parentID, Date date) override
    {
        const std::string id = r(elId);
        if (rules::create(c.internetAccountList,
                          InternetAccountDTO{id, r(parentID), name, urls, login, pwd, note, totp})) {
            c.passwordHistory.push_back({id, pwd, date});
        }
    }
    void deleteInternetAccount(Text elId, Date deletedAt) override
    {
        rules::moveToTrash(
            c.internetAccountList, c.trashedInternetAccountList, r(elId),
            [&](const InternetAccountDTO& account) { return rules::trashed(account, deletedAt); });
    }
    void editInternetAccountName(Text elId, Text name, Date) override
    {
        rules::edit(c.internetAccountList, r(elId),
                    [&](InternetAccountDTO& account) { account.name = name; });
    }
    void editInternetAccountLogin(Text elId, Text login, Date) override
    {
        rules::edit(c.internetAccountList, r(elId),
                    [&](InternetAccountDTO& account) { account.login = login; });
    }
    void editInternetAccountPassword(Text elId, Text pwd, Date date) override
    {
        const std::string id = r(elId);
        rules::edit(c.internetAccountList, id,
                    [&](InternetAccountDTO& account) { account.password = pwd; });
        c.passwordHistory.push_back({id, pwd, date});
    }
    void editInternetAccountUrls(Text elId, Texts urls, Date) override
    {
        rules::edit(c.internetAccountList, r(elId),
                    [&](InternetAccountDTO& account) { account.urls = urls; });
    }
    void editInternetAccountNote(Text elId, OptionalText note, Date) override
    {
        rules::edit(c.internetAccountList, r(elId),
                    [&](InternetAccountDTO& account) { account.note = note; });
    }
    void editInternetAccountTotp(Text elId, Totp totp, Date) override
    {
        rules::edit(c.internetAccountList, r(elId),
                    [&](InternetAccountDTO& account) { account.totpV2 = totp; });
    }
    void moveInternetAccount(Text elId, Text parentID, Date) override
    {
        const std::string parent = r(parentID);
        rules::edit(c.internetAccountList, r(elId),
                    [&](InternetAccountDTO& account) { account.parentID = parent; });
    }
    void restoreInternetAccountFromTrash(Text elId, Text newParentID) override
    {
        rules::restore(c.internetAccountList, c.trashedInternetAccountList, r(elId),
                       [&](const TrashedInternetAccountDTO& account) {
                           return rules::restored(account, r(newParentID));
                       });
    }
    void permanentlyDeleteInternetAccountFromTrash(Text elId) override
    {
        const std::string id = r(elId);
        rules::removeAll(c.trashedInternetAccountList, id);
        rules::removeAll(c.internetAccountList, id);
        std::erase_if(c.passwordHistory,
                      [&](const PasswordHistoryEntry& entry) { return entry.elementID == id; });
    }

    // --- Connector accounts ---------------------------------------------------------------

    void createConnectorAccount(Text elId, Text name, Text url, Text login, Text pwd,
                                OptionalText note, Text parentID, Date, Objects accountData) override
    {
        rules::create(c.connectorAccountList, ConnectorAccountDTO{r(elId), r(parentID), name, url,
                                                                  login, pwd, note, accountData});
    }
    void deleteConnectorAccount(Text elId) override
    {
        rules::removeAll(c.connectorAccountList, r(elId));
    }
    void editConnectorAccountName(Text elId, Text name, Date) override
    {
        rules::edit(c.connectorAccountList, r(elId),
                    [&](ConnectorAccountDTO& account) { account.name = name; });
    }
    void editConnectorAccountNote(Text elId, OptionalText note, Date) override
    {
        rules::edit(c.connectorAccountList, r(elId),
                    [&](ConnectorAccountDTO& account) { account.note = note; });
    }
    void editConnectorAccountData(Text elId, Objects accountData, Date) override
    {
        rules::edit(c.connectorAccountList, r(elId),
                    [&](ConnectorAccountDTO& account) { account.accountData = accountData; });
    }
    void moveConnectorAccount(Text elId, Text parentID, Date) override
    {
        const std::string parent = r(parentID);
        rules::edit(c.connectorAccountList, r(elId),
                    [&](ConnectorAccountDTO& account) { account.parentID = parent; });
    }

    // --- Folders --------------------------------------------------------------------------

    void createFolder(Text elId, Text name, Text parentID) override
    {
        rules::create(c.folderList, FolderDTO{r(elId), name, r(parentID), false});
    }
    void deleteFolder(Text elId, Date deletedAt) override
    {
        rules::moveToTrash(c.folderList, c.trashedFolderList, r(elId),
                           [&](const FolderDTO& folder) { return rules::trashed(folder, deletedAt); });
    }
    void editFolder(Text elId, Text name, Date) override
    {
        rules::edit(c.folderList, r(elId), [&](FolderDTO& folder) { folder.name = name; });
    }
    void moveFolder(Text elId, Text parentID, Date) override
    {
        const std::string parent = r(parentID);
        rules::edit(c.folderList, r(elId), [&](FolderDTO& folder) { folder.parentID = parent; });
    }
    void restoreFolderFromTrash(Text elId, Text newParentID) override
    {
        rules::restore(c.folderList, c.trashedFolderList, r(elId),
                       [&](const TrashedFolderDTO& folder) {
                           return rules::restored(folder, r(newParentID));
                       });
    }
    void permanentlyDeleteFolderFromTrash(Text elId) override
    {
        const std::string id = r(elId);
        rules::removeAll(c.trashedFolderList, id);
        rules::removeAll(c.folderList, id);
    }

    // --- The shared vault itself ----------------------------------------------------------

    void putSharedVaultInTrash(Text, Date deletedAt) override { c.deletedAt = deletedAt; }
    void restoreSharedVaultFromTrash(Text, Text) override { c.deletedAt.reset(); }
    void sharedVaultSetUniqueElement() override {}
    void unknownEvent(const boost::json::object&) override {}

    // --- Refused kinds --------------------------------------------------------------------

    void createIban(Text, Text, Text, Text, Text) override { refuse(kNoIban); }
    void deleteIban(Text) override { refuse(kNoIban); }
    void editIbanTitle(Text, Text, Date) override { refuse(kNoIban); }
    void editIbanNumber(Text, Text, Date) override { refuse(kNoIban); }
    void editIbanBic(Text, Text, Date) override { refuse(kNoIban); }
    void editIbanHolderName(Text, Text, Date) override { refuse(kNoIban); }
    void createCreditCard(Text, Text, Text, Text, Date, Text, OptionalText) override
    {
        refuse(kNoCreditCard);
    }
    void deleteCreditCard(Text) override { refuse(kNoCreditCard); }
    void editCreditCardTitle(Text, Text, Date) override { refuse(kNoCreditCard); }
    void editCreditCardNumber(Text, Text, Date) override { refuse(kNoCreditCard); }
    void editCreditCardNameOnCard(Text, Text, Date) override { refuse(kNoCreditCard); }
    void editCreditCardExpiryDate(Text, Date, Date) override { refuse(kNoCreditCard); }
    void editCreditCardCvv(Text, Date, OptionalText) override { refuse(kNoCreditCard); }
    void editCreditCardPostalCode(Text, Text, Date) override { refuse(kNoCreditCard); }

    void addTrustedContact(Text, Text, Text) override { refuse(kNoTrustedContact); }
    void editTrustedContactName(Text, Text) override { refuse(kNoTrustedContact); }
    void confirmTrustedContact(Text, Text) override { refuse(kNoTrustedContact); }
    void dropTrustedContact(Text) override { refuse(kNoTrustedContact); }
    void myDataBackup(Text) override { refuse(kNoTrustedContact); }
    void cancelMyDataBackup(Text) override { refuse(kNoTrustedContact); }
    void contactDataBackup(Text) override { refuse(kNoTrustedContact); }
    void cancelContactDataBackup(Text) override { refuse(kNoTrustedContact); }
    void myPasswordBackup(Text) override { refuse(kNoTrustedContact); }
    void cancelMyPasswordBackup(Text) override { refuse(kNoTrustedContact); }
    void contactPasswordBackup(Text, Text) override { refuse(kNoTrustedContact); }
    void cancelContactPasswordBackup(Text) override { refuse(kNoTrustedContact); }

    void addDevice(std::int64_t, Text, Text, Date) override
    {
        refuse("Cannot add a device on a shared vault");
    }
    void removeDevice(std::int64_t) override { refuse("Cannot remove a device on a shared vault"); }
    void updateMasterPassword(std::int64_t, Text, Date) override
    {
        refuse("Cannot update master password on a shared vault");
    }
    void generatePasswordBackupKey(Text) override
    {
        refuse("Cannot generate password backup key on a shared vault");
    }

    void createSharedVault(Text, Text, Text) override { refuse(kNoSharedVaultEvent); }
    void sharedVaultEditName(Text) override { refuse(kNoSharedVaultEvent); }
    void sharedVaultAddRecipient(std::int64_t, Text, Text) override { refuse(kNoSharedVaultEvent); }
    void sharedVaultRemoveRecipient(std::int64_t) override { refuse(kNoSharedVaultEvent); }
    void dropSharedVault(Text) override { refuse(kNoSharedVaultEvent); }
    void giveSharedVaultOwnership(std::int64_t) override { refuse(kNoPersoSharedVaultEvent); }
    void removeSharedVaultOwnership(std::int64_t) override { refuse(kNoPersoSharedVaultEvent); }
    void moveSharedVaultIntoFolder(Text, Text) override
    {
        refuse("Cannot move a shared vault inside a shared vault");
    }

private:
    // Events may name elements with the "sv<id>/" prefix the state shows them under.
    std::string r(const std::string& id) const
    {
        return remappedId(m_remappedIds, ElementIDX::elementIDInSharedVault(id));
    }

    RawProSharedVaultContent& c;
    const RemappedIds& m_remappedIds;
};

}  // namespace

void RawProSharedVaultContent::applyEvent(const TessalyEvent& event,
                                          const RemappedIds& remappedIds)
{
    ProSharedVaultApplier applier(*this, remappedIds);
    event.when(applier);
}

}  // namespace tessaly
