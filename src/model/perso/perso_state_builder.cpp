/*
 * Replays the events of a personal vault into lists of live and trashed elements, then moves those
 * lists into the fields of an unlocked state. A main-log event gets an applier of its own, while a
 * shared vault's log runs through a single applier that gathers the vault's name, recipients and
 * unique-element flag until the log ends. That applier takes its holding folder, and the vault its
 * deletion date, from what the main log has left in the builder, so the main log's events must be
 * applied before the shared logs. Counting the events and reserving room is an optional step
 * before the replay. Building the fields empties the lists and therefore comes last.
 */
#include "model/perso/perso_state_builder.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "core/error_reporter_interface.h"
#include "core/unimplemented_error.h"
#include "model/events/tessaly_event_visitor.h"

namespace tessaly::detail {
namespace {

// Used in two ways: as it stands, it is the holding folder of a shared vault with no recorded
// parent; prefixed with a vault's key, it is the id of the folder that stands for that vault.
constexpr std::string_view kRootFolderID = "0_0";

// The parent is a separate argument because the element of a single-element shared vault is
// trashed under the holding folder, not under the parent in its record. The values are given by
// position and several are strings, so a swapped pair would still compile.
TrashedInternetAccountDTO trashedAccount(const InternetAccountDTO& account, std::string parentID,
                                         const DateTime& deletedAt, bool isOneElementSharedVault)
{
    return TrashedInternetAccountDTO{account.id,       std::move(parentID), account.name,
                                     account.urls,     account.login,       account.password,
                                     account.note,     account.totpV2,      deletedAt,
                                     isOneElementSharedVault};
}

// Applies events to the builder. The main log and a shared vault's log share the handlers; in a
// shared vault's log every identifier is prefixed with the shared vault's key, new and restored
// credentials are placed by the unique-element rule, and the kinds that only the main log may
// hold are refused.
class EventApplier final : public TessalyEventVisitor {
public:
    // The main log.
    explicit EventApplier(PersoStateBuilder& state) : s(state) {}

    // The log of the shared vault `key`.
    EventApplier(PersoStateBuilder& state, const std::string& key)
        : s(state), m_key(&key), m_vault{"...", {}, std::nullopt}
    {
        // The parent is read once, when the applier is built: a parent recorded after that does
        // not reach it. With no entry for the key, the holding folder stays "0_0".
        if (const ParentMapEntry* parent = s.sharedVaultParentMap.first(key)) {
            m_holdingFolder = parent->parentID;
        }
    }

    bool uniqueElement() const noexcept { return m_uniqueElement; }
    const std::string& holdingFolder() const noexcept { return m_holdingFolder; }
    const SharedVaultDTO& vaultRecord() const noexcept { return m_vault; }
    // In the log of vault "v1" the id "0_0" becomes "v1/0_0", so two shared vaults that use the
    // same id in their own logs do not collide in the common lists. In the main log the id comes
    // back unchanged.
    std::string prefixed(std::string_view id) const
    {
        if (m_key == nullptr) {
            return std::string(id);
        }
        std::string result;
        result.reserve(m_key->size() + 1 + id.size());
        result += *m_key;
        result += '/';
        result += id;
        return result;
    }

    // Secure codes.

    void createSecureCode(const std::string& elId, const std::string& name, const std::string& code,
                          const std::string& parentID,
                          const std::optional<std::string>& note) override
    {
        // A repeated creation replaces the live code and puts the new one at the end of the list.
        // A trashed record with the same id is left alone.
        std::string id = prefixed(elId);
        s.secureCodes.removeAll(id);
        // Both the parent and the flag depend on what the log has said so far: a code created
        // before the unique-element event keeps its prefixed folder and a false flag, since that
        // event does not go back over earlier elements.
        s.secureCodes.append(
            {SecureCodeDTO{id, placementParent(parentID), name, code, note}, m_uniqueElement});
    }

    void deleteSecureCode(const std::string& elId, const DateTime& deletedAt) override
    {
        // The trashed record keeps the parent the code had while live, already prefixed in a
        // shared vault's log.
        moveToTrash(s.secureCodes, s.trashedSecureCodes, prefixed(elId),
                    [&](const SecureCodeEntry& entry) {
                        const SecureCodeDTO& code = entry.code;
                        return TrashedSecureCodeDTO{code.id,   code.parentID, code.name,
                                                    code.code, code.note,     deletedAt,
                                                    false};
                    });
    }

    void editSecureCodeName(const std::string& elId, const std::string& name,
                            const DateTime&) override
    {
        // Edits look in the live list only, so an edit for an id that is unknown or in the trash
        // changes nothing and raises no error.
        s.secureCodes.forEach(prefixed(elId), [&](SecureCodeEntry& entry) { entry.code.name = name; });
    }

    void editSecureCodeCode(const std::string& elId, const std::string& code,
                            const DateTime&) override
    {
        s.secureCodes.forEach(prefixed(elId), [&](SecureCodeEntry& entry) { entry.code.code = code; });
    }

    void editSecureCodeNote(const std::string& elId, const std::optional<std::string>& note,
                            const DateTime&) override
    {
        s.secureCodes.forEach(prefixed(elId), [&](SecureCodeEntry& entry) { entry.code.note = note; });
    }

    void moveSecureCode(const std::string& elId, const std::string& parentID,
                        const DateTime&) override
    {
        // A move does not go through placementParent: the new parent is the event's folder with
        // the prefix, even for the single element of a shared vault.
        const std::string parent = prefixed(parentID);
        s.secureCodes.forEach(prefixed(elId),
                              [&](SecureCodeEntry& entry) { entry.code.parentID = parent; });
    }

    void restoreSecureCodeFromTrash(const std::string& elId,
                                    const std::string& newParentID) override
    {
        // The folder comes from the event, not from the trashed record, and the deletion date is
        // dropped. The unique-element flag is the one in force now, not the one from the code's
        // creation.
        restoreFromTrash(s.trashedSecureCodes, s.secureCodes, prefixed(elId),
                         [&](const TrashedSecureCodeDTO& code) {
                             return SecureCodeEntry{
                                 SecureCodeDTO{code.id, placementParent(newParentID), code.name,
                                               code.code, code.note},
                                 m_uniqueElement};
                         });
    }

    void permanentlyDeleteSecureCodeFromTrash(const std::string& elId) override
    {
        const std::string id = prefixed(elId);
        s.trashedSecureCodes.removeAll(id);
        // In a shared vault's log the event also ends a live code with this id. In the main log a
        // live code that bears the same id as the trashed one stays.
        if (isSharedLog()) {
            s.secureCodes.removeAll(id);
        }
    }

    // Internet accounts.

    void createInternetAccount(const std::string& elId, const std::string& name,
                               const std::vector<std::string>& urls, const std::string& login,
                               const std::string& pwd, const std::optional<std::string>& note,
                               const std::optional<TotpUrlDescriptor>& totp,
                               const std::string& parentID, const DateTime&) override
    {
        // The id is needed twice, for the removal and for the new record. As with secure codes, a
        // second creation replaces the live account and moves it to the end of the list.
        std::string id = prefixed(elId);
        s.internetAccounts.removeAll(id);
        // New addresses enter an account here and in editInternetAccountUrls, and both filter
        // them. The event's date is not kept.
        s.internetAccounts.append({InternetAccountDTO{id, placementParent(parentID), name,
                                                      withoutBareScheme(urls), login, pwd, note,
                                                      totp},
                                   m_uniqueElement});
    }

    void deleteInternetAccount(const std::string& elId, const DateTime& deletedAt) override
    {
        // The last argument stays false even for a unique element: the mark is set only when a
        // whole single-element vault is trashed, at the end of applyShareVaultEvents.
        moveToTrash(s.internetAccounts, s.trashedInternetAccounts, prefixed(elId),
                    [&](const InternetAccountEntry& entry) {
                        return trashedAccount(entry.account, entry.account.parentID, deletedAt,
                                              false);
                    });
    }

    void editInternetAccountName(const std::string& elId, const std::string& name,
                                 const DateTime&) override
    {
        editAccount(elId, [&](InternetAccountDTO& account) { account.name = name; });
    }

    void editInternetAccountLogin(const std::string& elId, const std::string& login,
                                  const DateTime&) override
    {
        editAccount(elId, [&](InternetAccountDTO& account) { account.login = login; });
    }

    void editInternetAccountPassword(const std::string& elId, const std::string& pwd,
                                     const DateTime&) override
    {
        editAccount(elId, [&](InternetAccountDTO& account) { account.password = pwd; });
    }

    void editInternetAccountUrls(const std::string& elId, const std::vector<std::string>& urls,
                                 const DateTime&) override
    {
        // Filtered once, before the search, so that the edit only copies the result. An edit that
        // holds nothing but the bare scheme leaves the account with an empty address list.
        const std::vector<std::string> kept = withoutBareScheme(urls);
        editAccount(elId, [&](InternetAccountDTO& account) { account.urls = kept; });
    }

    void editInternetAccountNote(const std::string& elId, const std::optional<std::string>& note,
                                 const DateTime&) override
    {
        editAccount(elId, [&](InternetAccountDTO& account) { account.note = note; });
    }

    void editInternetAccountTotp(const std::string& elId,
                                 const std::optional<TotpUrlDescriptor>& totp,
                                 const DateTime&) override
    {
        editAccount(elId, [&](InternetAccountDTO& account) { account.totpV2 = totp; });
    }

    void moveInternetAccount(const std::string& elId, const std::string& parentID,
                             const DateTime&) override
    {
        // Prefixed directly, as for secure codes: the unique-element rule places new and restored
        // accounts, not moved ones.
        const std::string parent = prefixed(parentID);
        editAccount(elId, [&](InternetAccountDTO& account) { account.parentID = parent; });
    }

    void restoreInternetAccountFromTrash(const std::string& elId,
                                         const std::string& newParentID) override
    {
        // The addresses come back as they were stored, without filtering them again.
        restoreFromTrash(s.trashedInternetAccounts, s.internetAccounts, prefixed(elId),
                         [&](const TrashedInternetAccountDTO& account) {
                             return InternetAccountEntry{
                                 InternetAccountDTO{account.id, placementParent(newParentID),
                                                    account.name, account.urls, account.login,
                                                    account.password, account.note,
                                                    account.totpV2},
                                 m_uniqueElement};
                         });
    }

    void permanentlyDeleteInternetAccountFromTrash(const std::string& elId) override
    {
        const std::string id = prefixed(elId);
        s.trashedInternetAccounts.removeAll(id);
        // The same rule as for secure codes: only a shared vault's log removes the live account
        // together with the trashed record.
        if (isSharedLog()) {
            s.internetAccounts.removeAll(id);
        }
    }

    // Connector accounts: no trash, and a second creation adds a second account.

    void createConnectorAccount(const std::string& elId, const std::string& name,
                                const std::string& url, const std::string& login,
                                const std::string& pwd, const std::optional<std::string>& note,
                                const std::string& parentID, const DateTime&,
                                const std::vector<boost::json::object>& accountData) override
    {
        // Placement follows the same rule as for the other credentials, but nothing with this id
        // is removed first. The id may therefore stand for several accounts, and the handlers
        // below act on all of them.
        s.connectorAccounts.append({ConnectorAccountDTO{prefixed(elId), placementParent(parentID),
                                                        name, url, login, pwd, note, accountData},
                                    m_uniqueElement});
    }

    void deleteConnectorAccount(const std::string& elId) override
    {
        // Removes all accounts created with this id and leaves no record behind, so no event can
        // bring them back.
        s.connectorAccounts.removeAll(prefixed(elId));
    }

    void editConnectorAccountName(const std::string& elId, const std::string& name,
                                  const DateTime&) override
    {
        s.connectorAccounts.forEach(prefixed(elId),
                                    [&](ConnectorAccountEntry& entry) { entry.account.name = name; });
    }

    void editConnectorAccountNote(const std::string& elId, const std::optional<std::string>& note,
                                  const DateTime&) override
    {
        // An absent note removes it, as the event means and as professional vaults do.
        s.connectorAccounts.forEach(prefixed(elId),
                                    [&](ConnectorAccountEntry& entry) { entry.account.note = note; });
    }

    void editConnectorAccountData(const std::string& elId,
                                  const std::vector<boost::json::object>& accountData,
                                  const DateTime&) override
    {
        s.connectorAccounts.forEach(prefixed(elId), [&](ConnectorAccountEntry& entry) {
            entry.account.accountData = accountData;
        });
    }

    void moveConnectorAccount(const std::string& elId, const std::string& parentID,
                              const DateTime&) override
    {
        const std::string parent = prefixed(parentID);
        s.connectorAccounts.forEach(
            prefixed(elId), [&](ConnectorAccountEntry& entry) { entry.account.parentID = parent; });
    }

    // Folders: a second creation adds a second folder; in a shared vault's log the parent is
    // always prefixed, unique element or not.

    void createFolder(const std::string& elId, const std::string& name,
                      const std::string& parentID) override
    {
        // The flag is false because this is an ordinary folder inside a vault. The folder that
        // stands for a whole shared vault is made in applyShareVaultEvents, once its log has been
        // read.
        s.folders.append(FolderDTO{prefixed(elId), name, prefixed(parentID), false});
    }

    void deleteFolder(const std::string& elId, const DateTime& deletedAt) override
    {
        // Only the folder itself moves. Elements and subfolders that name it as their parent stay
        // in the live lists with that parent unchanged.
        moveToTrash(s.folders, s.trashedFolders, prefixed(elId), [&](const FolderDTO& folder) {
            return TrashedFolderDTO{folder.id, folder.name, folder.parentID, deletedAt,
                                    folder.isSharedVault};
        });
    }

    void editFolder(const std::string& elId, const std::string& name, const DateTime&) override
    {
        s.folders.forEach(prefixed(elId), [&](FolderDTO& folder) { folder.name = name; });
    }

    void moveFolder(const std::string& elId, const std::string& parentID,
                    const DateTime&) override
    {
        const std::string parent = prefixed(parentID);
        s.folders.forEach(prefixed(elId), [&](FolderDTO& folder) { folder.parentID = parent; });
    }

    void restoreFolderFromTrash(const std::string& elId, const std::string& newParentID) override
    {
        // The flag for a shared vault's folder is carried through the trash and back, while the
        // parent is taken from the event.
        restoreFromTrash(s.trashedFolders, s.folders, prefixed(elId),
                         [&](const TrashedFolderDTO& folder) {
                             return FolderDTO{folder.id, folder.name, prefixed(newParentID),
                                              folder.isSharedVault};
                         });
    }

    void permanentlyDeleteFolderFromTrash(const std::string& elId) override
    {
        const std::string id = prefixed(elId);
        s.trashedFolders.removeAll(id);
        if (isSharedLog()) {
            s.folders.removeAll(id);
        }
    }

    // Payment elements: main log only, no trash, a second creation adds a second element.

    void createIban(const std::string& elId, const std::string& ibanTitle,
                    const std::string& ibanNumber, const std::string& bic,
                    const std::string& holderName) override
    {
        // The refusal comes before any change, so a refused event leaves the lists as they were.
        // Past this line the log is the main one, which is why the id is used without a prefix
        // here and in the other payment handlers.
        refuseIban();
        s.ibans.append(IbanDTO{elId, ibanTitle, ibanNumber, bic, holderName});
    }

    void deleteIban(const std::string& elId) override
    {
        refuseIban();
        s.ibans.removeAll(elId);
    }

    void editIbanTitle(const std::string& elId, const std::string& ibanTitle,
                       const DateTime&) override
    {
        refuseIban();
        s.ibans.forEach(elId, [&](IbanDTO& iban) { iban.ibanTitle = ibanTitle; });
    }

    void editIbanNumber(const std::string& elId, const std::string& ibanNumber,
                        const DateTime&) override
    {
        refuseIban();
        s.ibans.forEach(elId, [&](IbanDTO& iban) { iban.ibanNumber = ibanNumber; });
    }

    void editIbanBic(const std::string& elId, const std::string& bic, const DateTime&) override
    {
        refuseIban();
        s.ibans.forEach(elId, [&](IbanDTO& iban) { iban.bic = bic; });
    }

    void editIbanHolderName(const std::string& elId, const std::string& holderName,
                            const DateTime&) override
    {
        refuseIban();
        s.ibans.forEach(elId, [&](IbanDTO& iban) { iban.holderName = holderName; });
    }

    void createCreditCard(const std::string& elId, const std::string& cardTitle,
                          const std::string& cardNumber, const std::string& nameOnCard,
                          const DateTime& expiryDate, const std::string& postalCode,
                          const std::optional<std::string>& cvv) override
    {
        refuseCreditCard();
        // Nothing with this id is removed first, so a repeated creation gives two cards, and later
        // edits and the deletion reach both.
        s.creditCards.append(
            CreditCardDTO{elId, cardTitle, cardNumber, nameOnCard, expiryDate, postalCode, cvv});
    }

    void deleteCreditCard(const std::string& elId) override
    {
        refuseCreditCard();
        s.creditCards.removeAll(elId);
    }

    void editCreditCardTitle(const std::string& elId, const std::string& cardTitle,
                             const DateTime&) override
    {
        // The refusal in a shared vault's log happens inside editCard, so the card edits do not
        // repeat it.
        editCard(elId, [&](CreditCardDTO& card) { card.cardTitle = cardTitle; });
    }

    void editCreditCardNumber(const std::string& elId, const std::string& cardNumber,
                              const DateTime&) override
    {
        editCard(elId, [&](CreditCardDTO& card) { card.cardNumber = cardNumber; });
    }

    void editCreditCardNameOnCard(const std::string& elId, const std::string& nameOnCard,
                                  const DateTime&) override
    {
        editCard(elId, [&](CreditCardDTO& card) { card.nameOnCard = nameOnCard; });
    }

    void editCreditCardExpiryDate(const std::string& elId, const DateTime& expiryDate,
                                  const DateTime&) override
    {
        editCard(elId, [&](CreditCardDTO& card) { card.expiryDate = expiryDate; });
    }

    void editCreditCardCvv(const std::string& elId, const DateTime&,
                           const std::optional<std::string>& cvv) override
    {
        editCard(elId, [&](CreditCardDTO& card) { card.cvv = cvv; });
    }

    void editCreditCardPostalCode(const std::string& elId, const std::string& postalCode,
                                  const DateTime&) override
    {
        editCard(elId, [&](CreditCardDTO& card) { card.postalCode = postalCode; });
    }

    // Devices and keys: main log only.

    void generatePasswordBackupKey(const std::string&) override { refuseWithoutMessage(); }

    void addDevice(std::int64_t deviceIndex, const std::string& name,
                   const std::string& appVersion, const DateTime& date) override
    {
        refuseIn("Cannot add device on a shared vault");
        // A device is known by its number, not by a prefixed id. Adding the same number twice
        // gives two entries, and removeDevice takes out both.
        s.devices.append(DeviceDTO{deviceIndex, name, appVersion, date});
    }

    // The main log may hold this event, but it changes none of the lists: the new password is not
    // part of the state built here. In a shared vault's log it is refused.
    void updateMasterPassword(std::int64_t, const std::string&, const DateTime&) override
    {
        refuseWithoutMessage();
    }

    void removeDevice(std::int64_t index) override
    {
        refuseIn("Cannot remove device on a shared vault");
        s.devices.removeAll(index);
    }

    // Trusted contacts and backups: main log only.

    void addTrustedContact(const std::string& contactRelationshipID, const std::string& name,
                           const std::string&) override
    {
        refuseIn(kNoTrustedContacts);
        // A new contact starts as a pending invitation with no server id and no backups. The
        // event's third argument is not kept.
        s.trustedContacts.append(
            TrustedContactDTO{contactRelationshipID, name, {}, true, false, false, false, false});
    }

    void editTrustedContactName(const std::string& contactRelationshipID,
                                const std::string& name) override
    {
        refuseIn(kNoTrustedContacts);
        s.trustedContacts.forEach(contactRelationshipID,
                                  [&](TrustedContactDTO& contact) { contact.name = name; });
    }

    void confirmTrustedContact(const std::string& contactRelationshipID,
                               const std::string& serverId) override
    {
        refuseIn(kNoTrustedContacts);
        // The server id and the end of the invitation are set together, so a contact is not left
        // half confirmed. The contact must have been added earlier in the log; a confirmation for
        // an unknown id has no effect.
        s.trustedContacts.forEach(contactRelationshipID, [&](TrustedContactDTO& contact) {
            contact.serverVaultID = serverId;
            contact.invitationPending = false;
        });
    }

    void dropTrustedContact(const std::string& contactRelationshipID) override
    {
        refuseIn(kNoTrustedContacts);
        s.trustedContacts.removeAll(contactRelationshipID);
    }

    void myDataBackup(const std::string& id) override
    {
        // The eight backup events differ only in the flag and its value, so each hands setFlag a
        // pointer to the member to set.
        setFlag(id, &TrustedContactDTO::hasMyDataBackup, true);
    }
    void cancelMyDataBackup(const std::string& id) override
    {
        setFlag(id, &TrustedContactDTO::hasMyDataBackup, false);
    }
    void contactDataBackup(const std::string& id) override
    {
        setFlag(id, &TrustedContactDTO::iHaveHisDataBackup, true);
    }
    void cancelContactDataBackup(const std::string& id) override
    {
        setFlag(id, &TrustedContactDTO::iHaveHisDataBackup, false);
    }
    void myPasswordBackup(const std::string& id) override
    {
        setFlag(id, &TrustedContactDTO::hasMyMasterPasswordBackup, true);
    }
    void cancelMyPasswordBackup(const std::string& id) override
    {
        setFlag(id, &TrustedContactDTO::hasMyMasterPasswordBackup, false);
    }
    // Only the fact that a backup exists is recorded. The event's second argument, unnamed here,
    // is not stored in the contact.
    void contactPasswordBackup(const std::string& id, const std::string&) override
    {
        setFlag(id, &TrustedContactDTO::iHaveHisMasterPasswordBackup, true);
    }
    void cancelContactPasswordBackup(const std::string& id) override
    {
        setFlag(id, &TrustedContactDTO::iHaveHisMasterPasswordBackup, false);
    }

    // Shared vaults: the main log administers them, their own logs name and share them.

    void createSharedVault(const std::string& elId, const std::string&,
                           const std::string&) override
    {
        refuseIn("Cannot create a shared vault in a shared vault");
        // The record starts empty: the name and the recipients come from the vault's own log, when
        // applyShareVaultEvents writes them over this one.
        SharedVaultDTO fresh{"", {}, std::nullopt};
        // A repeated creation resets the record where it stands, so the key keeps its place in the
        // list, is not entered twice, and loses an earlier deletion date.
        if (SharedVaultEntry* entry = s.sharedVaults.first(elId)) {
            entry->vault = std::move(fresh);
        } else {
            s.sharedVaults.append({elId, std::move(fresh)});
        }
    }

    void sharedVaultSetUniqueElement() override
    {
        // Ignored in the main log, not refused. Once set, the flag holds for the rest of the log
        // and affects only the creations and restorations that follow.
        if (isSharedLog()) {
            m_uniqueElement = true;
        }
    }

    void sharedVaultEditName(const std::string& name) override
    {
        // This handler and the two for recipients change the applier's own record, not the
        // builder's. The result reaches the builder when the whole log has been applied.
        refuseInMainLog();
        m_vault.name = name;
    }

    void sharedVaultAddRecipient(std::int64_t idx, const std::string& serverId,
                                 const std::string& name) override
    {
        refuseInMainLog();
        // The event gives the server id before the name, while the record holds the name first.
        // Both are strings, so the compiler would not notice a swap.
        m_vault.recipients.push_back({idx, name, serverId});
    }

    void sharedVaultRemoveRecipient(std::int64_t idx) override
    {
        refuseInMainLog();
        // Removes all entries with this number, since adding a recipient does not check whether
        // the number is already in use.
        std::erase_if(m_vault.recipients,
                      [&](const PersoSharedVaultRecipient& recipient) { return recipient.index == idx; });
    }

    void dropSharedVault(const std::string& elId) override
    {
        refuseIn("Cannot drop a shared vault in a shared vault");
        s.sharedVaults.removeAll(elId);
        // Elements of the vault that already lie in the trash leave with it, or the trash would go
        // on listing records of a vault that no longer exists.
        s.trashedInternetAccounts.removeAllInVault(elId);
        s.trashedSecureCodes.removeAllInVault(elId);
        s.trashedFolders.removeAllInVault(elId);
    }

    void putSharedVaultInTrash(const std::string& elId, const DateTime& deletedAt) override
    {
        refuseIn("Cannot put a shared vault in trash from within itself");
        // Only the date is set here. The elements follow when the vault's own log is applied,
        // because applyShareVaultEvents reads this date and then fills the trash. An unknown id is
        // ignored.
        if (SharedVaultEntry* entry = s.sharedVaults.first(elId)) {
            entry->vault.deletedAt = deletedAt;
        }
    }

    void restoreSharedVaultFromTrash(const std::string& elId,
                                     const std::string& newParentID) override
    {
        refuseIn("Cannot restore a shared vault from trash from within itself");
        // A vault that is not in the list gets neither change, so no parent is recorded for it.
        // Clearing the date makes applyShareVaultEvents leave the elements live, and the new
        // parent becomes their holding folder.
        if (SharedVaultEntry* entry = s.sharedVaults.first(elId)) {
            entry->vault.deletedAt.reset();
            setSharedVaultParent(elId, newParentID);
        }
    }

    // Ownership events are accepted in both kinds of log and leave all lists and the vault's
    // record unchanged.
    void giveSharedVaultOwnership(std::int64_t) override {}
    void removeSharedVaultOwnership(std::int64_t) override {}

    void moveSharedVaultIntoFolder(const std::string& sharedVaultId,
                                   const std::string& elId) override
    {
        // Past this line the log is the main one. Unlike a restoration, a move is recorded even
        // when the list holds no vault with this id.
        refuseWithoutMessage();
        setSharedVaultParent(sharedVaultId, elId);
    }

    // An event of an unknown kind is passed over without an error, so the events after it are
    // still applied.
    void unknownEvent(const boost::json::object&) override {}

private:
    static constexpr const char* kNoTrustedContacts = "No trusted contacts on a shared vault";

    bool isSharedLog() const noexcept { return m_key != nullptr; }

    // Where a new or restored credential goes: the holding folder for the single element of a
    // shared vault, else the event's folder.
    std::string placementParent(const std::string& parentID) const
    {
        // With key "v1" and holding folder "0_0", an event that names folder "0_0" gives "v1/0_0"
        // for an ordinary shared vault and "0_0" for a unique element. A single-element vault gets
        // no folder of its own, so "v1/0_0" would be a parent that does not exist.
        return m_uniqueElement ? m_holdingFolder : prefixed(parentID);
    }

    void refuseIn(const char* message) const
    {
        // In a shared vault's log the throw costs only this event: applyShareVaultEvents reports
        // it and goes on with the next one.
        if (isSharedLog()) {
            throw UnimplementedError(message);
        }
    }
    void refuseWithoutMessage() const
    {
        if (isSharedLog()) {
            throw UnimplementedError();
        }
    }
    void refuseIban() const { refuseIn("Iban cannot be shared"); }
    void refuseCreditCard() const { refuseIn("Credit card cannot be shared"); }
    void refuseInMainLog() const
    {
        // The opposite check, for events that make sense only inside a shared vault's log. In the
        // main log the exception passes through applyEvent to its caller.
        if (!isSharedLog()) {
            throw std::runtime_error("Cannot add a shared vault event to a regular vault");
        }
    }

    // The edit may run for more than one entry, so the callers assign copies of their values and
    // do not move them.
    template <class Edit>
    void editAccount(const std::string& elId, Edit&& edit)
    {
        s.internetAccounts.forEach(prefixed(elId),
                                   [&](InternetAccountEntry& entry) { edit(entry.account); });
    }

    // The id is not prefixed, because the refusal has already ruled out a shared vault's log.
    template <class Edit>
    void editCard(const std::string& elId, Edit&& edit)
    {
        refuseCreditCard();
        s.creditCards.forEach(elId, edit);
    }

    void setFlag(const std::string& contactRelationshipID, bool TrustedContactDTO::*flag,
                 bool value)
    {
        // Trusted contacts belong to the main log, so the flag events are refused in a shared
        // vault's log before the contact is looked up.
        refuseWithoutMessage();
        s.trustedContacts.forEach(contactRelationshipID,
                                  [&](TrustedContactDTO& contact) { contact.*flag = value; });
    }

    void setSharedVaultParent(const std::string& key, const std::string& parentID)
    {
        // An existing entry is changed in place, so a key appears once in the parent map however
        // often the vault is moved.
        if (ParentMapEntry* entry = s.sharedVaultParentMap.first(key)) {
            entry->parentID = parentID;
        } else {
            s.sharedVaultParentMap.append({key, parentID});
        }
    }

    // The first live element with `id` goes to the trash; every other live element and every
    // trashed record with `id` goes away.
    template <class Live, class Trash, class MakeTrashed>
    static void moveToTrash(Live& live, Trash& trash, const std::string& id,
                            MakeTrashed&& makeTrashed)
    {
        const auto* found = live.first(id);
        // Deleting an unknown id, or one that is already in the trash, changes nothing: the
        // trashed record keeps its first deletion date.
        if (found == nullptr) {
            return;
        }
        // The trashed record must be built before the removal, because `found` points into the
        // live list and is no longer valid after it.
        auto trashed = makeTrashed(*found);
        live.removeAll(id);
        // Clearing the id first leaves the trash with one record for it, the one from the latest
        // deletion.
        trash.removeAll(id);
        trash.append(std::move(trashed));
    }

    // The first trashed record with `id` comes back at the end of the live list; every trashed
    // record with `id` leaves the trash.
    template <class Trash, class Live, class MakeLive>
    static void restoreFromTrash(Trash& trash, Live& live, const std::string& id,
                                 MakeLive&& makeLive)
    {
        const auto* found = trash.first(id);
        if (found == nullptr) {
            return;
        }
        // Built before the removal for the same reason as in moveToTrash: `found` points into the
        // trash.
        auto restored = makeLive(*found);
        trash.removeAll(id);
        live.append(std::move(restored));
    }

    // The applier holds only a reference, and the handlers change the builder's lists directly, so
    // the builder must outlive it.
    PersoStateBuilder& s;
    // Null means the main log, and the refusals, the prefixing and the permanent deletions all
    // depend on it. Otherwise it points to the caller's key, which is not copied and must outlive
    // the applier.
    const std::string* m_key = nullptr;
    std::string m_holdingFolder = std::string(kRootFolderID);
    bool m_uniqueElement = false;
    // Used for a shared vault's log only. Its deletion date stays empty here, as no handler sets
    // it; applyShareVaultEvents adds it from the builder's own record.
    SharedVaultDTO m_vault;
};

}  // namespace

std::vector<std::string> withoutBareScheme(const std::vector<std::string>& urls)
{
    std::vector<std::string> kept;
    kept.reserve(urls.size());
    for (const std::string& url : urls) {
        // Only an address equal to the bare scheme is dropped. Longer addresses, empty strings and
        // duplicates stay, in their order.
        if (url != "https://") {
            kept.push_back(url);
        }
    }
    return kept;
}

void PersoStateBuilder::applyEvent(const TessalyEvent& event)
{
    // Main-log handlers keep nothing in the applier between events, so a new one each time is
    // enough. Exceptions are not caught here, unlike in a shared vault's log: the caller must deal
    // with them.
    EventApplier applier(*this);
    event.when(applier);
}

void PersoStateBuilder::applyShareVaultEvents(const std::string& key,
                                              const std::vector<TessalyEvent>& events)
{
    // Copied now because the record that holds it is replaced below by the applier's, which has no
    // date. A key without a record counts as not deleted.
    std::optional<DateTime> deletedAt;
    if (const SharedVaultEntry* entry = sharedVaults.first(key)) {
        deletedAt = entry->vault.deletedAt;
    }

    // One applier serves the whole log, since its name, recipients and unique-element flag build
    // up from event to event. A new one per event would lose them.
    EventApplier applier(*this, key);
    for (const TessalyEvent& event : events) {
        // The try block lies inside the loop, so a failing event ends neither the loop nor the
        // effect of the events before it.
        try {
            event.when(applier);
        } catch (const std::exception&) {
            // Other participants write this log too: one event this vault cannot apply must not
            // keep the whole vault from opening. It is reported and skipped.
            boost::json::object hints;
            // The hints name the vault and the kind of event, not the event's content, which may
            // hold logins and passwords.
            hints["sharedVault"] = key;
            hints["event"] = event.tag();
            errorReporter().reportException(std::current_exception(),
                                            "PersoVaultStateUnlocked.applyShareVaultEvents",
                                            hints);
        }
    }

    const std::string rootID = applier.prefixed(kRootFolderID);
    const std::string& holdingFolder = applier.holdingFolder();
    // An ordinary shared vault appears as a folder inside the holding folder, for instance
    // "v1/0_0" in "0_0", and elements the log puts in "0_0" lie in it through their prefixed
    // parent. It is made after the loop because a later event may still change the name. A unique
    // element sits directly in the holding folder and needs none.
    if (!applier.uniqueElement()) {
        folders.append(FolderDTO{rootID, applier.vaultRecord().name, holdingFolder, true});
    }
    if (SharedVaultEntry* entry = sharedVaults.first(key)) {
        // This replaces the whole record, including the date, so the saved date has to be put back
        // right after. A log that never names the vault leaves it as "...".
        entry->vault = applier.vaultRecord();
        entry->vault.deletedAt = deletedAt;
    }
    // For a vault that is not in the trash the work ends here, with its elements in the live
    // lists. The rest turns them into trashed records.
    if (!deletedAt) {
        return;
    }

    // The vault was trashed as a whole, so each record made below takes the vault's deletion date.
    // Elements that were deleted inside the log are already in the trash and keep their own dates.
    if (!applier.uniqueElement()) {
        // The folder that stands for the vault is listed under the holding folder, and the others
        // keep their parents, so the vault's tree has the same shape in the trash. Appending is
        // possible during the walk because the trash is a different list.
        folders.forEachInVault(key, [&](const FolderDTO& folder) {
            trashedFolders.append(TrashedFolderDTO{
                folder.id, folder.name, folder.id == rootID ? holdingFolder : folder.parentID,
                *deletedAt, folder.isSharedVault});
        });
        // Accounts and codes keep their own parents, which still name the vault's folders, now
        // trashed beside them. The flag is false since the vault was not a single-element one.
        internetAccounts.forEachInVault(key, [&](const InternetAccountEntry& entry) {
            trashedInternetAccounts.append(
                trashedAccount(entry.account, entry.account.parentID, *deletedAt, false));
        });
        secureCodes.forEachInVault(key, [&](const SecureCodeEntry& entry) {
            const SecureCodeDTO& code = entry.code;
            trashedSecureCodes.append(TrashedSecureCodeDTO{code.id, code.parentID, code.name,
                                                           code.code, code.note, *deletedAt,
                                                           false});
        });
    } else {
        // A single-element vault has no folder to show in the trash, so its element stands there
        // itself, under the holding folder and marked as a one-element vault. The first account
        // and the first code are looked up separately, as either may be the element.
        if (const InternetAccountEntry* entry = internetAccounts.firstInVault(key)) {
            TrashedInternetAccountDTO trashed =
                trashedAccount(entry->account, holdingFolder, *deletedAt, true);
            // The vault's log may already have left a trashed record with this id, through a
            // deletion followed by a new creation. It is removed so that the id appears once in
            // the trash.
            trashedInternetAccounts.removeAll(trashed.id);
            trashedInternetAccounts.append(std::move(trashed));
        }
        if (const SecureCodeEntry* entry = secureCodes.firstInVault(key)) {
            const SecureCodeDTO& code = entry->code;
            // Placed and marked like the account above: the holding folder replaces the code's own
            // parent, and the last value is true.
            TrashedSecureCodeDTO trashed{code.id,   holdingFolder, code.name, code.code,
                                         code.note, *deletedAt,    true};
            trashedSecureCodes.removeAll(trashed.id);
            trashedSecureCodes.append(std::move(trashed));
        }
    }
    // The live elements must go last, because the records above are copied from them and `entry`
    // points into their lists. Connector accounts have no trash and simply disappear.
    folders.removeAllInVault(key);
    internetAccounts.removeAllInVault(key);
    secureCodes.removeAllInVault(key);
    connectorAccounts.removeAllInVault(key);
}

void PersoStateBuilder::count(const TessalyEvent& event)
{
    // Only the kinds whose lists get room in reserveCounted are counted. The counters add up over
    // calls, so the events of several logs can be counted one after another.
    switch (event.kind()) {
    case EventKind::createInternetAccount: ++m_accountCreations; break;
    case EventKind::createSecureCode: ++m_codeCreations; break;
    case EventKind::createConnectorAccount: ++m_connectorCreations; break;
    case EventKind::createFolder: ++m_folderCreations; break;
    default: break;
    }
}

// Useful only after the events have been counted and before they are applied. Deletions are not
// subtracted: 1000 creations and 400 deletions reserve room for 1000. The folder added for a
// shared vault is not counted either, and the list simply grows for it.
void PersoStateBuilder::reserveCounted()
{
    // Room for every element the log creates, so that no list grows by moving all its records
    // (tens of megabytes at a hundred thousand accounts). A guess, never a limit.
    internetAccounts.reserve(m_accountCreations);
    secureCodes.reserve(m_codeCreations);
    connectorAccounts.reserve(m_connectorCreations);
    folders.reserve(m_folderCreations);
}

PersoVaultStateUnlocked::Fields PersoStateBuilder::finish()
{
    // From here on the lists hand over their records, so the builder has nothing left to apply
    // events to or to finish a second time.
    PersoVaultStateUnlocked::Fields fields;
    fields.creditCards = creditCards.take();
    fields.ibans = ibans.take();
    fields.devices = devices.take();

    // Each record moved straight into its view: no intermediate list of records.
    fields.folders.reserve(folders.size());
    // The record arrives as an rvalue and its strings are moved, not copied. The view is shared
    // and const, so several holders can use one object and none can change it through its pointer.
    folders.drain([&fields](FolderDTO&& folder) {
        fields.folders.push_back(std::make_shared<const FolderState>(FolderState::Fields{
            .id = std::move(folder.id),
            .name = std::move(folder.name),
            .parentID = std::move(folder.parentID),
            .isSharedVault = folder.isSharedVault}));
    });

    fields.secureCodes.reserve(secureCodes.size());
    secureCodes.drain([&fields](SecureCodeEntry&& entry) {
        // The flag is stored beside the code in the entry, not in the code itself, and is read
        // from there.
        SecureCodeDTO& code = entry.code;
        fields.secureCodes.push_back(std::make_shared<const SecureCodeState>(SecureCodeState::Fields{
            .id = std::move(code.id),
            .name = std::move(code.name),
            .parentID = std::move(code.parentID),
            .code = std::move(code.code),
            .note = std::move(code.note),
            .isOneElementSharedVault = entry.isOneElementSharedVault}));
    });

    fields.internetAccounts.reserve(internetAccounts.size());
    internetAccounts.drain([&fields](InternetAccountEntry&& entry) {
        InternetAccountDTO& account = entry.account;
        // The fields are set by name, which keeps the many strings from being mixed up. C++
        // requires the names to follow their declaration order, so a reordering in Fields must be
        // repeated here.
        fields.internetAccounts.push_back(
            std::make_shared<const InternetAccountState>(InternetAccountState::Fields{
                .id = std::move(account.id),
                .name = std::move(account.name),
                .parentID = std::move(account.parentID),
                .urls = std::move(account.urls),
                .login = std::move(account.login),
                .password = std::move(account.password),
                .note = std::move(account.note),
                .totp = std::move(account.totpV2),
                .isOneElementSharedVault = entry.isOneElementSharedVault}));
    });

    fields.connectorAccounts.reserve(connectorAccounts.size());
    connectorAccounts.drain([&fields](ConnectorAccountEntry&& entry) {
        ConnectorAccountDTO& account = entry.account;
        // The account data goes over as moved JSON objects, like the strings, so a large list is
        // not duplicated.
        fields.connectorAccounts.push_back(
            std::make_shared<const ConnectorAccountState>(ConnectorAccountState::Fields{
                .id = std::move(account.id),
                .name = std::move(account.name),
                .parentID = std::move(account.parentID),
                .url = std::move(account.url),
                .login = std::move(account.login),
                .password = std::move(account.password),
                .note = std::move(account.note),
                .accountData = std::move(account.accountData),
                .isOneElementSharedVault = entry.isOneElementSharedVault}));
    });

    fields.trustedContacts = trustedContacts.take();

    // The list becomes a map that keeps insertion order. createSharedVault reuses the entry of a
    // known key, so it does not bring the same key in twice.
    std::vector<SharedVaultEntry> vaults = sharedVaults.take();
    std::vector<std::pair<std::string, SharedVaultDTO>> vaultEntries;
    vaultEntries.reserve(vaults.size());
    for (SharedVaultEntry& entry : vaults) {
        vaultEntries.emplace_back(std::move(entry.key), std::move(entry.vault));
    }
    fields.sharedVaults = InsertionOrderedMap<SharedVaultDTO>(std::move(vaultEntries));

    // Trashed elements stay plain records and are not turned into shared views like the live ones.
    fields.trashedInternetAccounts = trashedInternetAccounts.take();
    fields.trashedSecureCodes = trashedSecureCodes.take();
    fields.trashedFolders = trashedFolders.take();

    // Converted in the same way as the shared vaults. setSharedVaultParent changes a known key in
    // place, so the map gets one parent per key, the last one recorded.
    std::vector<ParentMapEntry> parents = sharedVaultParentMap.take();
    std::vector<std::pair<std::string, std::string>> parentEntries;
    parentEntries.reserve(parents.size());
    for (ParentMapEntry& entry : parents) {
        parentEntries.emplace_back(std::move(entry.key), std::move(entry.parentID));
    }
    fields.sharedVaultParentMap = InsertionOrderedMap<std::string>(std::move(parentEntries));
    return fields;
}

}  // namespace tessaly::detail
