/*
 * Replays event logs into one PersoStateSnapshot: first the main log, then each non-empty shared
 * vault log on top of the same snapshot. Small list helpers copy, filter and extend the vectors,
 * and a switch per log type maps each event kind to one change. The main replay leaves behind the
 * parent and trash date of each shared vault, and the shared replay reads them, so the order of
 * the two passes matters. Records from a shared vault carry the vault key as a prefix in their
 * identifiers, which keeps them apart from main records in the common lists.
 */
#include "reference_perso_rebuild.h"

#include <algorithm>
#include <stdexcept>

#include "core/error_reporter_interface.h"
#include "core/unimplemented_error.h"
#include "model/elements/element_id.h"
#include "model/events/all_events.h"

namespace tessaly::testing {
namespace {

using Snapshot = PersoStateSnapshot;
using Code = std::pair<SecureCodeDTO, bool>;
using Account = std::pair<InternetAccountDTO, bool>;
using Connector = std::pair<ConnectorAccountDTO, bool>;

// These overloads serve the lists whose items are pairs of a record and a flag. Being
// non-templates, they win over the generic idOf below, which would not compile for a pair because
// it has no id member.
const std::string& idOf(const Code& code) { return code.first.id; }
const std::string& idOf(const Account& account) { return account.first.id; }
const std::string& idOf(const Connector& account) { return account.first.id; }
// Fallback for plain records such as folders, trashed items, IBANs, cards and trusted contacts. A
// new pair type stored in the snapshot needs its own overload above.
template <class T>
const std::string& idOf(const T& record)
{
    return record.id;
}

// Returns a copy lacking every item with this identifier, with the order of the others kept. An
// unknown identifier gives an equal list, so callers need no check before removing.
template <class T>
std::vector<T> without(const std::vector<T>& list, const std::string& id)
{
    std::vector<T> kept;
    for (const T& item : list) {
        if (idOf(item) != id) {
            kept.push_back(item);
        }
    }
    return kept;
}

// Returns a copy of the first match, not a reference. The delete and restore cases rely on this:
// they replace the searched list and then still read the found record.
template <class T>
std::optional<T> firstWith(const std::vector<T>& list, const std::string& id)
{
    for (const T& item : list) {
        if (idOf(item) == id) {
            return item;
        }
    }
    return std::nullopt;
}

// Applies the change to every item with the identifier and keeps positions. An unknown identifier
// leaves the content as it was, so editing a missing record is a silent no-op.
template <class T, class Change>
std::vector<T> edited(const std::vector<T>& list, const std::string& id, Change change)
{
    std::vector<T> result = list;
    for (T& item : result) {
        if (idOf(item) == id) {
            change(item);
        }
    }
    return result;
}

// Takes both arguments by value and adds the item at the end without looking for duplicates.
// Callers that must keep identifiers unique pass the list through without first.
template <class T>
std::vector<T> appended(std::vector<T> list, T item)
{
    list.push_back(std::move(item));
    return list;
}

std::vector<std::string> filterUrls(const std::vector<std::string>& urls)
{
    std::vector<std::string> kept;
    for (const std::string& url : urls) {
        if (url != "https://") {
            kept.push_back(url);
        }
    }
    return kept;
}

// The isShared test runs first, so parentSharedVaultID is asked only about shared identifiers.
// Main-vault records therefore never match any key.
bool belongsTo(const std::string& id, const std::string& key)
{
    return ElementIDX::isShared(id) && ElementIDX::parentSharedVaultID(id) == key;
}

// The parent is a separate argument because the trashed record does not always keep the live one:
// the element of a trashed single-element vault is filed under the folder that held the vault.
// That is also the one case where the last argument is true. The initializer is positional and
// must follow the field order of the DTO.
TrashedInternetAccountDTO trashAccount(const InternetAccountDTO& a, std::string parent, DateTime date,
                                       bool one)
{
    return {a.id, std::move(parent), a.name, a.urls, a.login, a.password, a.note, a.totpV2, date,
            one};
}

// Same contract as trashAccount, for secure codes.
TrashedSecureCodeDTO trashCode(const SecureCodeDTO& c, std::string parent, DateTime date, bool one)
{
    return {c.id, std::move(parent), c.name, c.code, c.note, date, one};
}

// Returns null when no vault has this key. The pointer goes straight into s.sharedVaults, so it
// must not be used after an insertion into or a removal from that vector.
Snapshot::Vault* vaultEntry(Snapshot& s, const std::string& key)
{
    for (Snapshot::Vault& vault : s.sharedVaults) {
        if (vault.key == key) {
            return &vault;
        }
    }
    return nullptr;
}

// Overwrites the existing entry or adds one, so repeated moves of a vault leave a single entry
// holding the latest parent. SharedLog reads that entry in its constructor.
void setParent(Snapshot& s, const std::string& key, const std::string& parent)
{
    for (auto& entry : s.sharedVaultParentMap) {
        if (entry.first == key) {
            entry.second = parent;
            return;
        }
    }
    s.sharedVaultParentMap.emplace_back(key, parent);
}

// Applies one main-log event to the snapshot. Events that target an absent record change nothing
// instead of failing. SharedLog also calls this for simple edits, after prefixing the identifier,
// so a change to an edit rule here applies to shared vaults too.
void applyMainEvent(Snapshot& s, const TessalyEvent& event)
{
    switch (event.kind()) {
    case EventKind::createSecureCode: {
        const auto& e = event.as<SecureCodeCreationEvent>();
        // Removing the old entry first makes a repeated creation replace the record, which then
        // moves to the end of the list. The flag is false for records of the main log; SharedLog
        // sets it from m_unique.
        s.secureCodes = appended(without(s.secureCodes, e.elId()),
                                 Code{{e.elId(), e.parentID(), e.name(), e.code(), e.note()}, false});
        break;
    }
    case EventKind::deleteSecureCode: {
        const auto& e = event.as<SecureCodeDeletionEvent>();
        // The trash is touched only if the record is live, so deleting an unknown or already
        // deleted identifier keeps the earlier trash entry and its date.
        if (auto found = firstWith(s.secureCodes, e.elId())) {
            s.secureCodes = without(s.secureCodes, e.elId());
            // An older trash entry with the same identifier is dropped first, leaving one entry
            // with the newest date. The parent stays as it was at the time of deletion.
            s.trashedSecureCodes = appended(without(s.trashedSecureCodes, e.elId()),
                                            trashCode(found->first, found->first.parentID,
                                                      e.deletedAt(), false));
        }
        break;
    }
    // This and the other edits look only at the live list. A record lying in the trash keeps its
    // old values, and those are what a later restore brings back.
    case EventKind::editSecureCodeName: {
        const auto& e = event.as<SecureCodeNameEditionEvent>();
        s.secureCodes = edited(s.secureCodes, e.elId(), [&](Code& c) { c.first.name = e.name(); });
        break;
    }
    case EventKind::editSecureCodeCode: {
        const auto& e = event.as<SecureCodeCodeEditionEvent>();
        s.secureCodes = edited(s.secureCodes, e.elId(), [&](Code& c) { c.first.code = e.code(); });
        break;
    }
    case EventKind::editSecureCodeNote: {
        const auto& e = event.as<SecureCodeNoteEditionEvent>();
        s.secureCodes = edited(s.secureCodes, e.elId(), [&](Code& c) { c.first.note = e.note(); });
        break;
    }
    // Only the parent identifier changes. Nothing checks that the target folder exists, and the
    // record keeps its place in the list.
    case EventKind::moveSecureCode: {
        const auto& e = event.as<SecureCodeMoveEvent>();
        s.secureCodes =
            edited(s.secureCodes, e.elId(), [&](Code& c) { c.first.parentID = e.parentID(); });
        break;
    }
    case EventKind::restoreSecureCodeFromTrash: {
        const auto& e = event.as<SecureCodeRestoreFromTrashEvent>();
        // Content comes from the trash entry, but the parent comes from the event, since the
        // folder that held the record may be gone by now. If the trash has no such entry, nothing
        // is restored.
        if (auto found = firstWith(s.trashedSecureCodes, e.elId())) {
            s.trashedSecureCodes = without(s.trashedSecureCodes, e.elId());
            s.secureCodes = appended(
                s.secureCodes,
                Code{{found->id, e.newParentID(), found->name, found->code, found->note}, false});
        }
        break;
    }
    // Removes the trash entry only and leaves a live record with the same identifier alone. The
    // shared-vault rule differs and clears both lists.
    case EventKind::permanentlyDeleteSecureCodeFromTrash:
        s.trashedSecureCodes =
            without(s.trashedSecureCodes, event.as<SecureCodePermanentDeletionFromTrashEvent>().elId());
        break;
    case EventKind::createInternetAccount: {
        const auto& e = event.as<InternetAccountCreationEvent>();
        s.internetAccounts = appended(
            without(s.internetAccounts, e.elId()),
            Account{{e.elId(), e.parentID(), e.name(), filterUrls(e.urls()), e.login(), e.pwd(),
                     e.note(), e.totp()},
                    false});
        break;
    }
    case EventKind::deleteInternetAccount: {
        const auto& e = event.as<InternetAccountDeletionEvent>();
        if (auto found = firstWith(s.internetAccounts, e.elId())) {
            s.internetAccounts = without(s.internetAccounts, e.elId());
            // The live URLs were already filtered, so they go into the trash entry as they are,
            // and a restore can copy them back without filtering again.
            s.trashedInternetAccounts = appended(
                without(s.trashedInternetAccounts, e.elId()),
                trashAccount(found->first, found->first.parentID, e.deletedAt(), false));
        }
        break;
    }
    case EventKind::editInternetAccountName: {
        const auto& e = event.as<InternetAccountNameEditionEvent>();
        s.internetAccounts =
            edited(s.internetAccounts, e.elId(), [&](Account& a) { a.first.name = e.name(); });
        break;
    }
    case EventKind::editInternetAccountLogin: {
        const auto& e = event.as<InternetAccountLoginEditionEvent>();
        s.internetAccounts =
            edited(s.internetAccounts, e.elId(), [&](Account& a) { a.first.login = e.login(); });
        break;
    }
    case EventKind::editInternetAccountPassword: {
        const auto& e = event.as<InternetAccountPasswordEditionEvent>();
        s.internetAccounts =
            edited(s.internetAccounts, e.elId(), [&](Account& a) { a.first.password = e.pwd(); });
        break;
    }
    case EventKind::editInternetAccountUrls: {
        const auto& e = event.as<InternetAccountUrlsEditionEvent>();
        // The event carries the full new list, which replaces the old one rather than extending
        // it.
        s.internetAccounts = edited(s.internetAccounts, e.elId(),
                                    [&](Account& a) { a.first.urls = filterUrls(e.urls()); });
        break;
    }
    case EventKind::editInternetAccountNote: {
        const auto& e = event.as<InternetAccountNoteEditionEvent>();
        s.internetAccounts =
            edited(s.internetAccounts, e.elId(), [&](Account& a) { a.first.note = e.note(); });
        break;
    }
    case EventKind::editInternetAccountTotp: {
        const auto& e = event.as<InternetAccountTotpEditionEvent>();
        s.internetAccounts =
            edited(s.internetAccounts, e.elId(), [&](Account& a) { a.first.totpV2 = e.totp(); });
        break;
    }
    case EventKind::moveInternetAccount: {
        const auto& e = event.as<InternetAccountMoveEvent>();
        s.internetAccounts = edited(s.internetAccounts, e.elId(),
                                    [&](Account& a) { a.first.parentID = e.parentID(); });
        break;
    }
    case EventKind::restoreInternetAccountFromTrash: {
        const auto& e = event.as<InternetAccountRestoreFromTrashEvent>();
        if (auto found = firstWith(s.trashedInternetAccounts, e.elId())) {
            s.trashedInternetAccounts = without(s.trashedInternetAccounts, e.elId());
            s.internetAccounts = appended(
                s.internetAccounts,
                Account{{found->id, e.newParentID(), found->name, found->urls, found->login,
                         found->password, found->note, found->totpV2},
                        false});
        }
        break;
    }
    case EventKind::permanentlyDeleteInternetAccountFromTrash:
        s.trashedInternetAccounts = without(
            s.trashedInternetAccounts,
            event.as<InternetAccountPermanentDeletionFromTrashEvent>().elId());
        break;
    case EventKind::createConnectorAccount: {
        const auto& e = event.as<ConnectorAccountCreationEvent>();
        // Unlike secure codes and internet accounts, an entry with the same identifier is not
        // removed first. Two creations with one identifier give two entries, and later edits or
        // deletions hit both.
        s.connectorAccounts = appended(
            s.connectorAccounts, Connector{{e.elId(), e.parentID(), e.name(), e.url(), e.login(),
                                            e.pwd(), e.note(), e.accountData()},
                                           false});
        break;
    }
    // Connector accounts have no trash list, so deletion discards the record and there is no
    // restore case for it.
    case EventKind::deleteConnectorAccount:
        s.connectorAccounts =
            without(s.connectorAccounts, event.as<ConnectorAccountDeletionEvent>().elId());
        break;
    case EventKind::editConnectorAccountName: {
        const auto& e = event.as<ConnectorAccountNameEditionEvent>();
        s.connectorAccounts =
            edited(s.connectorAccounts, e.elId(), [&](Connector& a) { a.first.name = e.name(); });
        break;
    }
    case EventKind::editConnectorAccountNote: {
        const auto& e = event.as<ConnectorAccountNoteEditionEvent>();
        s.connectorAccounts =
            edited(s.connectorAccounts, e.elId(), [&](Connector& a) { a.first.note = e.note(); });
        break;
    }
    case EventKind::editConnectorAccountData: {
        const auto& e = event.as<ConnectorAccountDataEditionEvent>();
        s.connectorAccounts = edited(s.connectorAccounts, e.elId(),
                                     [&](Connector& a) { a.first.accountData = e.accountData(); });
        break;
    }
    case EventKind::moveConnectorAccount: {
        const auto& e = event.as<ConnectorAccountMoveEvent>();
        s.connectorAccounts = edited(s.connectorAccounts, e.elId(),
                                     [&](Connector& a) { a.first.parentID = e.parentID(); });
        break;
    }
    case EventKind::createFolder: {
        const auto& e = event.as<FolderCreationEvent>();
        // The last field is the isSharedVault mark. It is false for each folder made by an event;
        // only the root folder that SharedLog::apply adds has it set.
        s.folders = appended(s.folders, FolderDTO{e.elId(), e.name(), e.parentID(), false});
        break;
    }
    case EventKind::deleteFolder: {
        const auto& e = event.as<FolderDeletionEvent>();
        // Only the folder record itself moves to the trash. Its subfolders and accounts stay in
        // their lists and still name this folder as their parent.
        if (auto found = firstWith(s.folders, e.elId())) {
            s.folders = without(s.folders, e.elId());
            s.trashedFolders = appended(without(s.trashedFolders, e.elId()),
                                        TrashedFolderDTO{found->id, found->name, found->parentID,
                                                         e.deletedAt(), found->isSharedVault});
        }
        break;
    }
    case EventKind::editFolder: {
        const auto& e = event.as<FolderEditionEvent>();
        s.folders = edited(s.folders, e.elId(), [&](FolderDTO& f) { f.name = e.name(); });
        break;
    }
    case EventKind::moveFolder: {
        const auto& e = event.as<FolderMoveEvent>();
        s.folders = edited(s.folders, e.elId(), [&](FolderDTO& f) { f.parentID = e.parentID(); });
        break;
    }
    case EventKind::restoreFolderFromTrash: {
        const auto& e = event.as<FolderRestoreFromTrashEvent>();
        if (auto found = firstWith(s.trashedFolders, e.elId())) {
            s.trashedFolders = without(s.trashedFolders, e.elId());
            // The isSharedVault mark survives the trip through the trash, while the parent is
            // taken from the event.
            s.folders = appended(
                s.folders, FolderDTO{found->id, found->name, e.newParentID(), found->isSharedVault});
        }
        break;
    }
    case EventKind::permanentlyDeleteFolderFromTrash:
        s.trashedFolders =
            without(s.trashedFolders, event.as<FolderPermanentDeletionFromTrashEvent>().elId());
        break;
    case EventKind::createIban: {
        const auto& e = event.as<IbanCreationEvent>();
        s.ibans = appended(s.ibans,
                           IbanDTO{e.elId(), e.ibanTitle(), e.ibanNumber(), e.bic(), e.holderName()});
        break;
    }
    // IBANs, like the credit cards below, are removed for good: neither has a trash list.
    case EventKind::deleteIban:
        s.ibans = without(s.ibans, event.as<IbanDeletionEvent>().elId());
        break;
    case EventKind::editIbanTitle: {
        const auto& e = event.as<IbanTitleEditionEvent>();
        s.ibans = edited(s.ibans, e.elId(), [&](IbanDTO& i) { i.ibanTitle = e.ibanTitle(); });
        break;
    }
    case EventKind::editIbanNumber: {
        const auto& e = event.as<IbanNumberEditionEvent>();
        s.ibans = edited(s.ibans, e.elId(), [&](IbanDTO& i) { i.ibanNumber = e.ibanNumber(); });
        break;
    }
    case EventKind::editIbanBic: {
        const auto& e = event.as<IbanBicEditionEvent>();
        s.ibans = edited(s.ibans, e.elId(), [&](IbanDTO& i) { i.bic = e.bic(); });
        break;
    }
    case EventKind::editIbanHolderName: {
        const auto& e = event.as<IbanHolderNameEditionEvent>();
        s.ibans = edited(s.ibans, e.elId(), [&](IbanDTO& i) { i.holderName = e.holderName(); });
        break;
    }
    case EventKind::createCreditCard: {
        const auto& e = event.as<CreditCardCreationEvent>();
        // Positional initializer: the postal code comes before the CVV, and swapping them could go
        // unnoticed by the compiler.
        s.creditCards = appended(s.creditCards,
                                 CreditCardDTO{e.elId(), e.cardTitle(), e.cardNumber(),
                                               e.nameOnCard(), e.expiryDate(), e.postalCode(),
                                               e.cvv()});
        break;
    }
    case EventKind::deleteCreditCard:
        s.creditCards = without(s.creditCards, event.as<CreditCardDeletionEvent>().elId());
        break;
    case EventKind::editCreditCardTitle: {
        const auto& e = event.as<CreditCardTitleEditionEvent>();
        s.creditCards =
            edited(s.creditCards, e.elId(), [&](CreditCardDTO& c) { c.cardTitle = e.cardTitle(); });
        break;
    }
    case EventKind::editCreditCardNumber: {
        const auto& e = event.as<CreditCardNumberEditionEvent>();
        s.creditCards = edited(s.creditCards, e.elId(),
                               [&](CreditCardDTO& c) { c.cardNumber = e.cardNumber(); });
        break;
    }
    case EventKind::editCreditCardNameOnCard: {
        const auto& e = event.as<CreditCardNameOnCardEditionEvent>();
        s.creditCards = edited(s.creditCards, e.elId(),
                               [&](CreditCardDTO& c) { c.nameOnCard = e.nameOnCard(); });
        break;
    }
    case EventKind::editCreditCardExpiryDate: {
        const auto& e = event.as<CreditCardExpiryDateEditionEvent>();
        s.creditCards = edited(s.creditCards, e.elId(),
                               [&](CreditCardDTO& c) { c.expiryDate = e.expiryDate(); });
        break;
    }
    case EventKind::editCreditCardCvv: {
        const auto& e = event.as<CreditCardCvvEditionEvent>();
        s.creditCards = edited(s.creditCards, e.elId(), [&](CreditCardDTO& c) { c.cvv = e.cvv(); });
        break;
    }
    case EventKind::editCreditCardPostalCode: {
        const auto& e = event.as<CreditCardPostalCodeEditionEvent>();
        s.creditCards = edited(s.creditCards, e.elId(),
                               [&](CreditCardDTO& c) { c.postalCode = e.postalCode(); });
        break;
    }
    case EventKind::addDevice: {
        const auto& e = event.as<DeviceAdditionEvent>();
        s.devices = appended(s.devices, DeviceDTO{e.deviceIndex(), e.name(), e.appVersion(), e.date()});
        break;
    }
    case EventKind::removeDevice: {
        const std::int64_t index = event.as<DeviceRemovalEvent>().index();
        // Devices are matched on their numeric index instead of a string identifier, so the
        // idOf-based helpers do not apply. Every device with that index is removed, and an unknown
        // index removes none.
        std::erase_if(s.devices, [&](const DeviceDTO& d) { return d.index == index; });
        break;
    }
    case EventKind::addTrustedContact: {
        const auto& e = event.as<TrustedContactAdditionEvent>();
        // A new contact starts as a pending invitation with none of the four backup flags set. The
        // confirmation event supplies the server identifier later.
        s.trustedContacts = appended(
            s.trustedContacts,
            TrustedContactDTO{e.contactRelationshipID(), e.name(), "", true, false, false, false, false});
        break;
    }
    case EventKind::editTrustedContactName: {
        const auto& e = event.as<TrustedContactNameEditionEvent>();
        s.trustedContacts = edited(s.trustedContacts, e.contactRelationshipID(),
                                   [&](TrustedContactDTO& c) { c.name = e.name(); });
        break;
    }
    case EventKind::confirmTrustedContact: {
        const auto& e = event.as<TrustedContactConfirmationEvent>();
        s.trustedContacts = edited(s.trustedContacts, e.contactRelationshipID(),
                                   [&](TrustedContactDTO& c) {
                                       // The server identifier and the pending mark change
                                       // together, so a confirmed contact has both its identifier
                                       // and a cleared invitation.
                                       c.serverVaultID = e.serverId();
                                       c.invitationPending = false;
                                   });
        break;
    }
    case EventKind::dropTrustedContact:
        s.trustedContacts =
            without(s.trustedContacts, event.as<TrustedContactDropEvent>().contactRelationshipID());
        break;
// Generates one full case, including its break, that sets a single boolean on the contact named by
// the event. The flag argument is a member name of TrustedContactDTO. An unknown contact changes
// nothing.
#define TESSALY_FLAG(kind, Class, flag, value)                                                   \
    case EventKind::kind:                                                                        \
        s.trustedContacts = edited(s.trustedContacts,                                            \
                                   event.as<Class>().contactRelationshipID(),                    \
                                   [&](TrustedContactDTO& c) { c.flag = value; });               \
        break;
        // The kinds come in pairs on the same flag: myDataBackup sets hasMyDataBackup to true and
        // cancelMyDataBackup sets it back to false. The last event in the log decides the value.
        TESSALY_FLAG(myDataBackup, MyDataBackup, hasMyDataBackup, true)
        TESSALY_FLAG(cancelMyDataBackup, MyDataBackupCancellation, hasMyDataBackup, false)
        TESSALY_FLAG(contactDataBackup, ContactDataBackup, iHaveHisDataBackup, true)
        TESSALY_FLAG(cancelContactDataBackup, ContactDataBackupCancellation, iHaveHisDataBackup,
                     false)
        TESSALY_FLAG(myPasswordBackup, MyPasswordBackup, hasMyMasterPasswordBackup, true)
        TESSALY_FLAG(cancelMyPasswordBackup, MyPasswordBackupCancellation,
                     hasMyMasterPasswordBackup, false)
        TESSALY_FLAG(contactPasswordBackup, ContactPasswordBackup, iHaveHisMasterPasswordBackup,
                     true)
        TESSALY_FLAG(cancelContactPasswordBackup, ContactPasswordBackupCancellation,
                     iHaveHisMasterPasswordBackup, false)
#undef TESSALY_FLAG
    case EventKind::createSharedVault: {
        const std::string& key = event.as<SharedVaultCreationEvent>().elId();
        // A repeated creation resets the entry in place, clearing its name, recipients and trash
        // date, and keeps its position. The real name and recipients come later from
        // SharedLog::apply; a vault whose own log is empty keeps these blank values.
        if (Snapshot::Vault* vault = vaultEntry(s, key)) {
            *vault = Snapshot::Vault{key, "", {}, std::nullopt};
        } else {
            s.sharedVaults.push_back({key, "", {}, std::nullopt});
        }
        break;
    }
    case EventKind::dropSharedVault: {
        const std::string& key = event.as<SharedVaultDropEvent>().elId();
        std::erase_if(s.sharedVaults, [&](const Snapshot::Vault& v) { return v.key == key; });
        // The trashed records of the vault are found through the vault key in their identifiers.
        // The live lists need no such sweep here, because shared records are added to them only
        // after the whole main log has been replayed.
        std::erase_if(s.trashedFolders, [&](const auto& r) { return belongsTo(r.id, key); });
        std::erase_if(s.trashedInternetAccounts, [&](const auto& r) { return belongsTo(r.id, key); });
        std::erase_if(s.trashedSecureCodes, [&](const auto& r) { return belongsTo(r.id, key); });
        break;
    }
    case EventKind::putSharedVaultInTrash: {
        const auto& e = event.as<SharedVaultTrashEvent>();
        if (Snapshot::Vault* vault = vaultEntry(s, e.elId())) {
            // Only the date is recorded. The vault's content is not loaded yet, and
            // SharedLog::apply moves it into the trash when it finds this date.
            vault->deletedAt = e.deletedAt();
        }
        break;
    }
    case EventKind::restoreSharedVaultFromTrash: {
        const auto& e = event.as<SharedVaultRestoreFromTrashEvent>();
        // Clearing the date and setting the new parent both depend on the vault having an entry.
        // With the date gone, the later shared replay leaves the content live.
        if (Snapshot::Vault* vault = vaultEntry(s, e.elId())) {
            vault->deletedAt.reset();
            setParent(s, e.elId(), e.newParentID());
        }
        break;
    }
    case EventKind::moveSharedVaultIntoFolder: {
        const auto& e = event.as<SharedVaultMoveToFolder>();
        // The vault is sharedVaultId, while elId names the destination folder, the reverse of what
        // elId means in the other shared vault events. The parent is recorded even if the vault
        // has no entry.
        setParent(s, e.sharedVaultId(), e.elId());
        break;
    }
    // These kinds belong in a vault's own log. The exception is not caught in the rebuild, so one
    // such event in the main log aborts everything, whereas a misplaced event in a shared log is
    // reported and skipped.
    case EventKind::sharedVaultEditName:
    case EventKind::sharedVaultAddRecipient:
    case EventKind::sharedVaultRemoveRecipient:
        throw std::runtime_error("Cannot add a shared vault event to a regular vault");
    default:
        // updateMasterPassword, generatePasswordBackupKey, sharedVaultSetUniqueElement, the
        // ownership kinds and unknownEvent change nothing.
        break;
    }
}

// One shared vault's log.
class SharedLog {
public:
    // The parent is read here, once, so the main log must already be fully replayed. Without an
    // entry in the parent map the vault sits in "0_0". The state is held by reference and must
    // outlive this object.
    SharedLog(Snapshot& state, std::string key) : s(state), m_key(std::move(key))
    {
        for (const auto& [vault, parent] : s.sharedVaultParentMap) {
            if (vault == m_key) {
                m_holding = parent;
            }
        }
    }

    // Replays the vault's events, then publishes the name and recipients gathered on the way, and
    // finally moves the content to the trash if the vault itself is there. Call it once per
    // object: the gathered members are not reset, and each call on an ordinary vault adds another
    // root folder.
    void apply(const std::vector<TessalyEvent>& events)
    {
        // The trash date was set by the main log. It is copied out now because the vault entry is
        // rebuilt as a whole further down, and the date has to be put back into it.
        std::optional<DateTime> deletedAt;
        if (const Snapshot::Vault* vault = vaultEntry(s, m_key)) {
            deletedAt = vault->deletedAt;
        }
        for (const TessalyEvent& event : events) {
            // The try sits inside the loop so that an unsupported event costs only itself and the
            // replay goes on with the next one. Other exception types leave this method and end
            // the rebuild.
            try {
                applyOne(event);
            } catch (const UnimplementedError&) {
                // The reporter is called inside the handler because std::current_exception gives a
                // null pointer once no exception is being handled.
                errorReporter().reportException(std::current_exception(),
                                                "PersoVaultStateUnlocked.applyShareVaultEvents");
            }
        }
        // The vault's root gets the prefixed form of "0_0": for key "k" it is "k/0_0". Records
        // created in the vault with parent "0_0" already point there, since their parents were
        // prefixed the same way.
        const std::string root = id("0_0");
        if (!m_unique) {
            // Added after the replay because the name and the single-element mark are final only
            // then. The root hangs under the folder that holds the vault. A single-element vault
            // gets no root, as its element is placed directly in that folder.
            s.folders.push_back(FolderDTO{root, m_name, m_holding, true});
        }
        // A vault without an entry in the main state gets none here, although its records have
        // been added to the lists.
        if (Snapshot::Vault* vault = vaultEntry(s, m_key)) {
            *vault = Snapshot::Vault{m_key, m_name, m_recipients, deletedAt};
        }
        // From here on, the code handles only a vault that is in the trash.
        if (!deletedAt) {
            return;
        }
        // Generic, so the same test works on folders and on the pair lists; idOf picks the right
        // overload.
        auto belongs = [&](const auto& item) { return belongsTo(idOf(item), m_key); };
        if (!m_unique) {
            // Copies each record that is still live into the trash with the vault's date. Records
            // deleted one by one during the replay are no longer live, so their trash entries keep
            // their own dates.
            for (const FolderDTO& f : s.folders) {
                if (belongs(f)) {
                    // The root is filed under the main-vault folder that held the vault; other
                    // folders keep their prefixed parents, so the tree below the root remains
                    // intact in the trash.
                    s.trashedFolders.push_back(TrashedFolderDTO{
                        f.id, f.name, f.id == root ? m_holding : f.parentID, *deletedAt,
                        f.isSharedVault});
                }
            }
            for (const Account& a : s.internetAccounts) {
                if (belongs(a)) {
                    s.trashedInternetAccounts.push_back(
                        trashAccount(a.first, a.first.parentID, *deletedAt, false));
                }
            }
            for (const Code& c : s.secureCodes) {
                if (belongs(c)) {
                    s.trashedSecureCodes.push_back(
                        trashCode(c.first, c.first.parentID, *deletedAt, false));
                }
            }
        } else {
            // In a single-element vault, only the first matching account goes to the trash. It is
            // filed under the holding folder and marked as the one element. The iterator stays
            // valid because only the trash list is replaced before it is read.
            const auto account = std::find_if(s.internetAccounts.begin(), s.internetAccounts.end(),
                                              belongs);
            if (account != s.internetAccounts.end()) {
                s.trashedInternetAccounts = appended(
                    without(s.trashedInternetAccounts, account->first.id),
                    trashAccount(account->first, m_holding, *deletedAt, true));
            }
            // The element may be a secure code instead of an account, so both lists are searched.
            // Whichever has no match adds nothing.
            const auto code = std::find_if(s.secureCodes.begin(), s.secureCodes.end(), belongs);
            if (code != s.secureCodes.end()) {
                s.trashedSecureCodes = appended(without(s.trashedSecureCodes, code->first.id),
                                                trashCode(code->first, m_holding, *deletedAt, true));
            }
        }
        // The removal has to come last, because the steps above read the live lists to fill the
        // trash. Connector accounts are removed without a copy, having no trash list.
        std::erase_if(s.folders, belongs);
        std::erase_if(s.internetAccounts, belongs);
        std::erase_if(s.secureCodes, belongs);
        std::erase_if(s.connectorAccounts, belongs);
    }

private:
    // Turns an identifier that is local to the vault into one usable in the common lists: with key
    // "k", "3_1" becomes "k/3_1". Two vaults can thus both hold a "3_1" without clashing.
    std::string id(const std::string& inner) const { return m_key + "/" + inner; }
    // Picks the parent for created and restored elements. With key "k" and holding folder "5_1",
    // parent "0_0" becomes "k/0_0" in an ordinary vault, but "5_1" in a single-element one, where
    // the event's parent is ignored. Moves and folders use id directly instead.
    std::string placement(const std::string& parent) const
    {
        return m_unique ? m_holding : id(parent);
    }

    // Follows the main-log rules with prefixed identifiers where a vault allows the event.
    // Vault-level events only update members, which apply publishes at the end. Unsupported kinds
    // throw before changing anything, so skipping them leaves the state consistent.
    void applyOne(const TessalyEvent& event)
    {
        switch (event.kind()) {
        case EventKind::createSecureCode: {
            const auto& e = event.as<SecureCodeCreationEvent>();
            // Both the parent and the flag depend on m_unique at this moment, so the event that
            // marks a single-element vault must precede the creation to have an effect on it.
            s.secureCodes = appended(
                without(s.secureCodes, id(e.elId())),
                Code{{id(e.elId()), placement(e.parentID()), e.name(), e.code(), e.note()}, m_unique});
            break;
        }
        case EventKind::deleteSecureCode: {
            const auto& e = event.as<SecureCodeDeletionEvent>();
            if (auto found = firstWith(s.secureCodes, id(e.elId()))) {
                s.secureCodes = without(s.secureCodes, id(e.elId()));
                s.trashedSecureCodes =
                    appended(without(s.trashedSecureCodes, id(e.elId())),
                             trashCode(found->first, found->first.parentID, e.deletedAt(), false));
            }
            break;
        }
        case EventKind::moveSecureCode: {
            const auto& e = event.as<SecureCodeMoveEvent>();
            s.secureCodes = edited(s.secureCodes, id(e.elId()),
                                   [&](Code& c) { c.first.parentID = id(e.parentID()); });
            break;
        }
        case EventKind::restoreSecureCodeFromTrash: {
            const auto& e = event.as<SecureCodeRestoreFromTrashEvent>();
            // The lookup needs the prefixed form, but found->id already has the prefix and must
            // not go through id again. The flag is not kept in the trash entry's live form, so it
            // is set anew from m_unique.
            if (auto found = firstWith(s.trashedSecureCodes, id(e.elId()))) {
                s.trashedSecureCodes = without(s.trashedSecureCodes, id(e.elId()));
                s.secureCodes = appended(s.secureCodes,
                                         Code{{found->id, placement(e.newParentID()), found->name,
                                               found->code, found->note},
                                              m_unique});
            }
            break;
        }
        case EventKind::permanentlyDeleteSecureCodeFromTrash: {
            const std::string target = id(event.as<SecureCodePermanentDeletionFromTrashEvent>().elId());
            s.trashedSecureCodes = without(s.trashedSecureCodes, target);
            // Unlike in the main log, a live record with the same identifier goes too, so the
            // element disappears even if no deletion event came before.
            s.secureCodes = without(s.secureCodes, target);
            break;
        }
        case EventKind::createInternetAccount: {
            const auto& e = event.as<InternetAccountCreationEvent>();
            s.internetAccounts = appended(
                without(s.internetAccounts, id(e.elId())),
                Account{{id(e.elId()), placement(e.parentID()), e.name(), filterUrls(e.urls()),
                         e.login(), e.pwd(), e.note(), e.totp()},
                        m_unique});
            break;
        }
        case EventKind::deleteInternetAccount: {
            const auto& e = event.as<InternetAccountDeletionEvent>();
            if (auto found = firstWith(s.internetAccounts, id(e.elId()))) {
                s.internetAccounts = without(s.internetAccounts, id(e.elId()));
                // The parent copied from the live record is already in its final form and is
                // stored unchanged.
                s.trashedInternetAccounts = appended(
                    without(s.trashedInternetAccounts, id(e.elId())),
                    trashAccount(found->first, found->first.parentID, e.deletedAt(), false));
            }
            break;
        }
        case EventKind::moveInternetAccount: {
            const auto& e = event.as<InternetAccountMoveEvent>();
            s.internetAccounts = edited(s.internetAccounts, id(e.elId()),
                                        [&](Account& a) { a.first.parentID = id(e.parentID()); });
            break;
        }
        case EventKind::restoreInternetAccountFromTrash: {
            const auto& e = event.as<InternetAccountRestoreFromTrashEvent>();
            if (auto found = firstWith(s.trashedInternetAccounts, id(e.elId()))) {
                s.trashedInternetAccounts = without(s.trashedInternetAccounts, id(e.elId()));
                s.internetAccounts = appended(
                    s.internetAccounts,
                    Account{{found->id, placement(e.newParentID()), found->name, found->urls,
                             found->login, found->password, found->note, found->totpV2},
                            m_unique});
            }
            break;
        }
        case EventKind::permanentlyDeleteInternetAccountFromTrash: {
            const std::string target =
                id(event.as<InternetAccountPermanentDeletionFromTrashEvent>().elId());
            s.trashedInternetAccounts = without(s.trashedInternetAccounts, target);
            // Same double removal as for secure codes: trash and live list are both cleared.
            s.internetAccounts = without(s.internetAccounts, target);
            break;
        }
        case EventKind::createConnectorAccount: {
            const auto& e = event.as<ConnectorAccountCreationEvent>();
            s.connectorAccounts =
                appended(s.connectorAccounts,
                         Connector{{id(e.elId()), placement(e.parentID()), e.name(), e.url(),
                                    e.login(), e.pwd(), e.note(), e.accountData()},
                                   m_unique});
            break;
        }
        case EventKind::deleteConnectorAccount:
            s.connectorAccounts =
                without(s.connectorAccounts, id(event.as<ConnectorAccountDeletionEvent>().elId()));
            break;
        case EventKind::moveConnectorAccount: {
            const auto& e = event.as<ConnectorAccountMoveEvent>();
            s.connectorAccounts = edited(s.connectorAccounts, id(e.elId()),
                                         [&](Connector& a) { a.first.parentID = id(e.parentID()); });
            break;
        }
        case EventKind::createFolder: {
            const auto& e = event.as<FolderCreationEvent>();
            // Folders always get a prefixed parent, whatever m_unique says. One created under
            // "0_0" refers to the root that apply adds only after the last event.
            s.folders = appended(s.folders, FolderDTO{id(e.elId()), e.name(), id(e.parentID()), false});
            break;
        }
        case EventKind::deleteFolder: {
            const auto& e = event.as<FolderDeletionEvent>();
            if (auto found = firstWith(s.folders, id(e.elId()))) {
                s.folders = without(s.folders, id(e.elId()));
                s.trashedFolders = appended(without(s.trashedFolders, id(e.elId())),
                                            TrashedFolderDTO{found->id, found->name,
                                                             found->parentID, e.deletedAt(),
                                                             found->isSharedVault});
            }
            break;
        }
        case EventKind::moveFolder: {
            const auto& e = event.as<FolderMoveEvent>();
            s.folders = edited(s.folders, id(e.elId()),
                               [&](FolderDTO& f) { f.parentID = id(e.parentID()); });
            break;
        }
        case EventKind::restoreFolderFromTrash: {
            const auto& e = event.as<FolderRestoreFromTrashEvent>();
            if (auto found = firstWith(s.trashedFolders, id(e.elId()))) {
                s.trashedFolders = without(s.trashedFolders, id(e.elId()));
                // The folder's own identifier is already prefixed, while the parent from the event
                // is local to the vault and still needs the prefix.
                s.folders = appended(s.folders, FolderDTO{found->id, found->name,
                                                          id(e.newParentID()), found->isSharedVault});
            }
            break;
        }
        case EventKind::permanentlyDeleteFolderFromTrash: {
            const std::string target = id(event.as<FolderPermanentDeletionFromTrashEvent>().elId());
            s.trashedFolders = without(s.trashedFolders, target);
            s.folders = without(s.folders, target);
            break;
        }
        case EventKind::sharedVaultSetUniqueElement:
            // Nothing sets this back to false. It affects later creations and restores, and it
            // decides at the end whether a root folder is added and how a trashed vault is filed.
            // Records created earlier are not revised.
            m_unique = true;
            break;
        case EventKind::sharedVaultEditName:
            // The last name in the log wins.
            m_name = event.as<SharedVaultNameEditionEvent>().name();
            break;
        case EventKind::sharedVaultAddRecipient: {
            const auto& e = event.as<SharedVaultRecipientAdditionEvent>();
            m_recipients.emplace_back(e.idx(), e.name(), e.serverId());
            break;
        }
        case EventKind::sharedVaultRemoveRecipient: {
            // Recipients are identified by their index, the first value stored on addition. All
            // entries with that index are removed.
            const std::int64_t idx = event.as<SharedVaultRecipientRemovalEvent>().idx();
            std::erase_if(m_recipients, [&](const auto& r) { return std::get<0>(r) == idx; });
            break;
        }
        // Listed on purpose so that they do not reach the default case, which would treat them as
        // edits of an element.
        case EventKind::giveSharedVaultOwnership:
        case EventKind::removeSharedVaultOwnership:
        case EventKind::unknownEvent:
            break;
        // This group and the ones below have no meaning inside a shared vault. The exception is
        // caught in apply, which reports it and continues with the next event.
        case EventKind::createIban:
        case EventKind::deleteIban:
        case EventKind::editIbanTitle:
        case EventKind::editIbanNumber:
        case EventKind::editIbanBic:
        case EventKind::editIbanHolderName:
            throw UnimplementedError("Iban cannot be shared");
        case EventKind::createCreditCard:
        case EventKind::deleteCreditCard:
        case EventKind::editCreditCardTitle:
        case EventKind::editCreditCardNumber:
        case EventKind::editCreditCardNameOnCard:
        case EventKind::editCreditCardExpiryDate:
        case EventKind::editCreditCardCvv:
        case EventKind::editCreditCardPostalCode:
            throw UnimplementedError("Credit card cannot be shared");
        case EventKind::addDevice:
            throw UnimplementedError("Cannot add device on a shared vault");
        case EventKind::removeDevice:
            throw UnimplementedError("Cannot remove device on a shared vault");
        case EventKind::addTrustedContact:
        case EventKind::confirmTrustedContact:
        case EventKind::editTrustedContactName:
        case EventKind::dropTrustedContact:
            throw UnimplementedError("No trusted contacts on a shared vault");
        case EventKind::createSharedVault:
            throw UnimplementedError("Cannot create a shared vault in a shared vault");
        case EventKind::dropSharedVault:
            throw UnimplementedError("Cannot drop a shared vault in a shared vault");
        case EventKind::putSharedVaultInTrash:
            throw UnimplementedError("Cannot put a shared vault in trash from within itself");
        case EventKind::restoreSharedVaultFromTrash:
            throw UnimplementedError("Cannot restore a shared vault from trash from within itself");
        case EventKind::myDataBackup:
        case EventKind::cancelMyDataBackup:
        case EventKind::contactDataBackup:
        case EventKind::cancelContactDataBackup:
        case EventKind::myPasswordBackup:
        case EventKind::cancelMyPasswordBackup:
        case EventKind::contactPasswordBackup:
        case EventKind::cancelContactPasswordBackup:
        case EventKind::updateMasterPassword:
        case EventKind::generatePasswordBackupKey:
        case EventKind::moveSharedVaultIntoFolder:
            throw UnimplementedError();
        // The kinds left are the field edits of codes, internet accounts and connectors, and the
        // folder edit. A new event kind also lands here unless it gets its own case above, and it
        // would then need an elId to be rewritten.
        default: {
            // The plain edits: the same as in the main log, on prefixed identifiers.
            applyPlainEdit(event);
            break;
        }
        }
    }

    // Works on a JSON copy, so the caller's log is not altered. It depends on the event surviving
    // the trip through toJson and fromJson with its kind and values intact.
    void applyPlainEdit(const TessalyEvent& event)
    {
        // Rewrites the edit's identifier and replays the main-log rule on it.
        boost::json::object object = event.toJson();
        // For key "k", an edit of "3_1" becomes an edit of "k/3_1", which is how the record was
        // stored on creation. A missing or non-string elId makes Boost.JSON throw, and apply does
        // not catch that.
        object["elId"] = id(std::string(object.at("elId").as_string()));
        applyMainEvent(s, TessalyEvent::fromJson(object));
    }

    // Borrowed from the rebuild and shared by the replays of all vaults.
    Snapshot& s;
    std::string m_key;
    // Folder of the main vault that contains this vault, kept without the key prefix. The default
    // applies to a vault that was never moved or restored into a folder.
    std::string m_holding = "0_0";
    bool m_unique = false;
    // Shown as the vault's name when its log contains no name event.
    std::string m_name = "...";
    std::vector<PersoStateSnapshot::Recipient> m_recipients;
};

}  // namespace

// Builds the state from an empty snapshot, and the result depends only on the two arguments.
// Records appear in replay order, so the order of the shared logs shows in the lists. Each key
// should occur once, since every replay of an ordinary vault adds a root folder.
PersoStateSnapshot referencePersoRebuild(const std::vector<TessalyEvent>& mainLog,
                                         const std::vector<PersoSharedVaultLog>& sharedVaultLogs)
{
    Snapshot s;
    // This pass must finish first: the shared replays look up each vault's parent, entry and trash
    // date in its result.
    for (const TessalyEvent& event : mainLog) {
        applyMainEvent(s, event);
    }
    for (const PersoSharedVaultLog& log : sharedVaultLogs) {
        // An empty log is skipped because replaying it would still add a root folder named "..."
        // and overwrite the vault entry with that name.
        if (!log.events.empty()) {
            // A fresh object per log keeps the name, recipients and single-element mark of one
            // vault from leaking into the next.
            SharedLog(s, log.key).apply(log.events);
        }
    }
    return s;
}

}  // namespace tessaly::testing
