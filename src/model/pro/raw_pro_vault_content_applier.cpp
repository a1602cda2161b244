// RawProVaultContent::applyEvent: how each event kind changes a professional vault.

#include <stdexcept>

#include "core/error_reporter_interface.h"
#include "model/elements/totp_url_descriptor.h"
#include "model/events/tessaly_event.h"
#include "model/events/tessaly_event_visitor.h"
#include "model/pro/content_applier_rules.h"
#include "model/pro/raw_pro_vault_content.h"

namespace tessaly {

namespace {

namespace rules = content_rules;

using Text = const std::string&;
using OptionalText = const std::optional<std::string>&;
using Date = const DateTime&;
using Texts = const std::vector<std::string>&;
using Objects = const std::vector<boost::json::object>&;
using Totp = const std::optional<TotpUrlDescriptor>&;

constexpr const char* kNoSharedVaultEvent = "No shared vault event on a pro vault";
constexpr const char* kNoPersoSharedVaultEvent = "No PERSO shared vault event on a PRO shared vault";
constexpr const char* kNoTrustedContact = "No trusted contact on a pro vault";

[[noreturn]] void refuse(const char* message)
{
    throw std::runtime_error(message);
}

void log(const std::string& text)
{
    errorReporter().addLog("RawProVaultContent.applyEvent: " + text);
}

class ProVaultApplier final : public TessalyEventVisitor {
public:
    ProVaultApplier(RawProVaultContent& content, const RemappedIds& remappedIds)
        : c(content), m_remappedIds(remappedIds)
    {
    }

    // --- Secure codes ---------------------------------------------------------------------

    void createSecureCode(Text elId, Text name, Text code, Text parentID, OptionalText note) override
    {
        const std::string id = r(elId);
        if (!rules::create(c.secureCodeList, SecureCodeDTO{id, r(parentID), name, code, note})) {
            log("createSecureCode " + name + " skipped because element with id " + id +
                " already exists");
        }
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
        rules::removeAll(c.trashedSecureCodeList, r(elId));
    }

    // --- Internet accounts ----------------------------------------------------------------

    void createInternetAccount(Text elId, Text name, Texts urls, Text login, Text pwd,
                               OptionalText note, Totp totp, Text parentID, Date date) override
    {
        const std::string id = r(elId);
        if (!rules::create(c.internetAccountList,
                           InternetAccountDTO{id, r(parentID), name, urls, login, pwd, note, totp})) {
            log("createInternetAccount skipped because element with id " + id + " already exists");
            return;
        }
        c.passwordHistory.push_back({id, pwd, date});
        log("createInternetAccount applied with id " + id);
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
        // Recorded even for an account this content lacks; the same edit replayed once more
        // adds nothing.
        PasswordHistoryEntry entry{id, pwd, date};
        if (std::find(c.passwordHistory.begin(), c.passwordHistory.end(), entry) ==
            c.passwordHistory.end()) {
            c.passwordHistory.push_back(std::move(entry));
        }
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
        // What the folder holds stays where it is: its own events trash it.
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
        rules::removeAll(c.trashedFolderList, r(elId));
    }

    // --- IBANs and credit cards -----------------------------------------------------------

    void createIban(Text elId, Text ibanTitle, Text ibanNumber, Text bic, Text holderName) override
    {
        rules::create(c.ibanList, IbanDTO{r(elId), ibanTitle, ibanNumber, bic, holderName});
    }
    void deleteIban(Text elId) override { rules::removeAll(c.ibanList, r(elId)); }
    void editIbanTitle(Text elId, Text ibanTitle, Date) override
    {
        rules::edit(c.ibanList, r(elId), [&](IbanDTO& iban) { iban.ibanTitle = ibanTitle; });
    }
    void editIbanNumber(Text elId, Text ibanNumber, Date) override
    {
        rules::edit(c.ibanList, r(elId), [&](IbanDTO& iban) { iban.ibanNumber = ibanNumber; });
    }
    void editIbanBic(Text elId, Text bic, Date) override
    {
        rules::edit(c.ibanList, r(elId), [&](IbanDTO& iban) { iban.bic = bic; });
    }
    void editIbanHolderName(Text elId, Text holderName, Date) override
    {
        rules::edit(c.ibanList, r(elId), [&](IbanDTO& iban) { iban.holderName = holderName; });
    }
    void createCreditCard(Text elId, Text cardTitle, Text cardNumber, Text nameOnCard,
                          Date expiryDate, Text postalCode, OptionalText cvv) override
    {
        rules::create(c.creditCardList, CreditCardDTO{r(elId), cardTitle, cardNumber, nameOnCard,
                                                      expiryDate, postalCode, cvv});
    }
    void deleteCreditCard(Text elId) override { rules::removeAll(c.creditCardList, r(elId)); }
    void editCreditCardTitle(Text elId, Text cardTitle, Date) override
    {
        rules::edit(c.creditCardList, r(elId), [&](CreditCardDTO& card) { card.cardTitle = cardTitle; });
    }
    void editCreditCardNumber(Text elId, Text cardNumber, Date) override
    {
        rules::edit(c.creditCardList, r(elId),
                    [&](CreditCardDTO& card) { card.cardNumber = cardNumber; });
    }
    void editCreditCardNameOnCard(Text elId, Text nameOnCard, Date) override
    {
        rules::edit(c.creditCardList, r(elId),
                    [&](CreditCardDTO& card) { card.nameOnCard = nameOnCard; });
    }
    void editCreditCardExpiryDate(Text elId, Date expiryDate, Date) override
    {
        rules::edit(c.creditCardList, r(elId),
                    [&](CreditCardDTO& card) { card.expiryDate = expiryDate; });
    }
    void editCreditCardCvv(Text elId, Date, OptionalText cvv) override
    {
        rules::edit(c.creditCardList, r(elId), [&](CreditCardDTO& card) { card.cvv = cvv; });
    }
    void editCreditCardPostalCode(Text elId, Text postalCode, Date) override
    {
        rules::edit(c.creditCardList, r(elId),
                    [&](CreditCardDTO& card) { card.postalCode = postalCode; });
    }

    // --- Shared vaults --------------------------------------------------------------------

    void moveSharedVaultIntoFolder(Text sharedVaultId, Text elId) override
    {
        // The destination folder may be a queued creation replayed under a new identifier,
        // like the folder of any other event.
        if (!c.sharedVaultParentMap) {
            c.sharedVaultParentMap.emplace();
        }
        setIn(*c.sharedVaultParentMap, sharedVaultId, r(elId));
    }
    void sharedVaultSetUniqueElement() override {}
    void createSharedVault(Text, Text, Text) override { refuse(kNoSharedVaultEvent); }
    void sharedVaultEditName(Text) override { refuse(kNoSharedVaultEvent); }
    void sharedVaultAddRecipient(std::int64_t, Text, Text) override { refuse(kNoSharedVaultEvent); }
    void sharedVaultRemoveRecipient(std::int64_t) override { refuse(kNoSharedVaultEvent); }
    void dropSharedVault(Text) override { refuse(kNoSharedVaultEvent); }
    void putSharedVaultInTrash(Text, Date) override { refuse(kNoSharedVaultEvent); }
    void restoreSharedVaultFromTrash(Text, Text) override { refuse(kNoSharedVaultEvent); }
    void giveSharedVaultOwnership(std::int64_t) override { refuse(kNoPersoSharedVaultEvent); }
    void removeSharedVaultOwnership(std::int64_t) override { refuse(kNoPersoSharedVaultEvent); }

    // --- Personal vault kinds -------------------------------------------------------------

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
        refuse("Cannot add a device on a pro vault");
    }
    void removeDevice(std::int64_t) override { refuse("Cannot remove a device on a pro vault"); }
    void updateMasterPassword(std::int64_t, Text, Date) override
    {
        refuse("Cannot update master password on a pro vault");
    }
    void generatePasswordBackupKey(Text) override
    {
        refuse("Cannot generate password backup key on a pro vault");
    }

    void unknownEvent(const boost::json::object&) override { log("unknownEvent encountered"); }

private:
    std::string r(const std::string& id) const { return remappedId(m_remappedIds, id); }

    RawProVaultContent& c;
    const RemappedIds& m_remappedIds;
};

}  // namespace

void RawProVaultContent::applyEvent(const TessalyEvent& event, const RemappedIds& remappedIds)
{
    ProVaultApplier applier(*this, remappedIds);
    event.when(applier);
}

}  // namespace tessaly
