/*
 * Holds the event kinds as macro lists that produce no code until another file passes in a macro
 * for KIND or F. TESSALY_ALL_EVENTS feeds the enum, the tag array and the kind count, while a
 * row's tag is pasted onto TESSALY_EVENT_FIELDS_ to find the fields of that kind. A new kind
 * therefore needs both a row in its family and a field macro with the same tag. Position gives the
 * EventKind value: createSecureCode is 0 and createInternetAccount, after six rows, is 6, so an
 * inserted row shifts the later ones. The JSON holds the tag, not the number.
 */
#pragma once

// The one table of vault event kinds. Everything repetitive about a kind (its class, reader,
// writer, equality, hash, text form, visitor handler) is generated from it.
//
// A family lists its kinds as KIND(Class, tag, Markers); families are concatenated in the
// union's declaration order, which is also the order of EventKind. Markers names the marker
// interfaces the kind implements: None, Creation, Edition, History, CreationHistory or
// ContactPasswordBackup (see event_markers.h).
//
// The fields of kind `tag` are TESSALY_EVENT_FIELDS_tag(F), one F(Rule, key) per field in
// declaration order, which is the order of the JSON keys, of the constructor arguments and of
// the visitor handler's arguments. The field and its getter are named after the JSON key.
// Rules (event_field_rules.h):
//   Text                required string            std::string
//   SecretText          same, left out of texts     std::string
//   OptionalText        string, absent or null      std::optional<std::string>
//   SecretOptionalText  same, left out of texts     std::optional<std::string>
//   Date                required date-time text     DateTime
//   DeletedAt           Date; absent or null reads as 2026-08-01T00:00:00.000Z
//   Index               any number, truncated       std::int64_t
//   Texts               array of strings            std::vector<std::string>
//   Objects             array of objects, as read   std::vector<boost::json::object>
//   Totp                descriptor, absent or null  std::optional<TotpUrlDescriptor>, secret
//   Content             object, texts show its keys only   boost::json::object

// --- Secure codes --------------------------------------------------------------------------

#define TESSALY_SECURE_CODE_EVENTS(KIND)                                          \
    KIND(SecureCodeCreationEvent, createSecureCode, Creation)                     \
    KIND(SecureCodeDeletionEvent, deleteSecureCode, None)                         \
    KIND(SecureCodeNameEditionEvent, editSecureCodeName, Edition)                 \
    KIND(SecureCodeCodeEditionEvent, editSecureCodeCode, Edition)                 \
    KIND(SecureCodeNoteEditionEvent, editSecureCodeNote, Edition)                 \
    KIND(SecureCodeMoveEvent, moveSecureCode, Edition)

// The Creation marker rests on the elId row: the generated getter of that name and type implements
// CreationEvent::elId(). Without it the class would stay abstract and fromJson could not return
// it.
#define TESSALY_EVENT_FIELDS_createSecureCode(F) \
    F(Text, elId) F(Text, name) F(SecretText, code) F(Text, parentID) F(OptionalText, note)
// Since the field is a plain DateTime, a deletedAt filled in by the rule cannot be told afterwards
// from one that the JSON gave with the same value.
#define TESSALY_EVENT_FIELDS_deleteSecureCode(F) F(Text, elId) F(DeletedAt, deletedAt)
// Edition needs both elId and date here, as the two getters implement EditionEvent. Both must keep
// rules that hand out const std::string& and const DateTime&; Index for date, say, would clash
// with the interface and not compile.
#define TESSALY_EVENT_FIELDS_editSecureCodeName(F) F(Text, elId) F(Text, name) F(Date, date)
#define TESSALY_EVENT_FIELDS_editSecureCodeCode(F) F(Text, elId) F(SecretText, code) F(Date, date)
// An absent or null note reads as an empty optional, so an edit to no note is valid; elId and date
// are required.
#define TESSALY_EVENT_FIELDS_editSecureCodeNote(F) \
    F(Text, elId) F(OptionalText, note) F(Date, date)
#define TESSALY_EVENT_FIELDS_moveSecureCode(F) F(Text, elId) F(Text, parentID) F(Date, date)

// --- Internet accounts ---------------------------------------------------------------------

#define TESSALY_INTERNET_ACCOUNT_EVENTS(KIND)                                             \
    KIND(InternetAccountCreationEvent, createInternetAccount, CreationHistory)            \
    KIND(InternetAccountDeletionEvent, deleteInternetAccount, None)                       \
    KIND(InternetAccountNameEditionEvent, editInternetAccountName, Edition)               \
    KIND(InternetAccountLoginEditionEvent, editInternetAccountLogin, Edition)             \
    KIND(InternetAccountPasswordEditionEvent, editInternetAccountPassword, History)       \
    KIND(InternetAccountUrlsEditionEvent, editInternetAccountUrls, Edition)               \
    KIND(InternetAccountNoteEditionEvent, editInternetAccountNote, Edition)               \
    KIND(InternetAccountTotpEditionEvent, editInternetAccountTotp, Edition)               \
    KIND(InternetAccountMoveEvent, moveInternetAccount, Edition)

// One elId getter implements the method of both CreationEvent and InternetAccountHistoryEvent; pwd
// and date serve the latter. The totp field holds a TotpUrlDescriptor by value in an optional, so
// the header that declares this class needs its full definition and not just the forward
// declaration.
#define TESSALY_EVENT_FIELDS_createInternetAccount(F)                                      \
    F(Text, elId) F(Text, name) F(Texts, urls) F(Text, login) F(SecretText, pwd)           \
    F(OptionalText, note) F(Totp, totp) F(Text, parentID) F(Date, date)
// The None marker means that the elId getter overrides nothing: the event cannot be reached as a
// CreationEvent or EditionEvent.
#define TESSALY_EVENT_FIELDS_deleteInternetAccount(F) F(Text, elId) F(DeletedAt, deletedAt)
#define TESSALY_EVENT_FIELDS_editInternetAccountName(F) F(Text, elId) F(Text, name) F(Date, date)
#define TESSALY_EVENT_FIELDS_editInternetAccountLogin(F) \
    F(Text, elId) F(Text, login) F(Date, date)
// Marked History instead of Edition, so code that asks for EditionEvent passes this password
// change by, although it has elId and date. The key must stay pwd, the name
// InternetAccountHistoryEvent declares.
#define TESSALY_EVENT_FIELDS_editInternetAccountPassword(F) \
    F(Text, elId) F(SecretText, pwd) F(Date, date)
#define TESSALY_EVENT_FIELDS_editInternetAccountUrls(F) F(Text, elId) F(Texts, urls) F(Date, date)
#define TESSALY_EVENT_FIELDS_editInternetAccountNote(F) \
    F(Text, elId) F(OptionalText, note) F(Date, date)
#define TESSALY_EVENT_FIELDS_editInternetAccountTotp(F) F(Text, elId) F(Totp, totp) F(Date, date)
#define TESSALY_EVENT_FIELDS_moveInternetAccount(F) F(Text, elId) F(Text, parentID) F(Date, date)

// --- Connector accounts --------------------------------------------------------------------

#define TESSALY_CONNECTOR_ACCOUNT_EVENTS(KIND)                                    \
    KIND(ConnectorAccountCreationEvent, createConnectorAccount, Creation)         \
    KIND(ConnectorAccountDeletionEvent, deleteConnectorAccount, None)             \
    KIND(ConnectorAccountNameEditionEvent, editConnectorAccountName, Edition)     \
    KIND(ConnectorAccountNoteEditionEvent, editConnectorAccountNote, Edition)     \
    KIND(ConnectorAccountDataEditionEvent, editConnectorAccountData, None)        \
    KIND(ConnectorAccountMoveEvent, moveConnectorAccount, Edition)

// Takes one url as Text, where createInternetAccount takes a list named urls. It has elId, pwd and
// date too, but its marker is Creation alone, so it does not count as an
// InternetAccountHistoryEvent. accountData stands after date and so comes last in the constructor,
// and in the JSON just before "T".
#define TESSALY_EVENT_FIELDS_createConnectorAccount(F)                                   \
    F(Text, elId) F(Text, name) F(Text, url) F(Text, login) F(SecretText, pwd)           \
    F(OptionalText, note) F(Text, parentID) F(Date, date) F(Objects, accountData)
// Has no date of its own, unlike deleteInternetAccount. fromJson asks only for listed keys, so a
// deletedAt in the object is ignored and is gone after toJson.
#define TESSALY_EVENT_FIELDS_deleteConnectorAccount(F) F(Text, elId)
#define TESSALY_EVENT_FIELDS_editConnectorAccountName(F) F(Text, elId) F(Text, name) F(Date, date)
#define TESSALY_EVENT_FIELDS_editConnectorAccountNote(F) \
    F(Text, elId) F(OptionalText, note) F(Date, date)
#define TESSALY_EVENT_FIELDS_editConnectorAccountData(F) \
    F(Text, elId) F(Objects, accountData) F(Date, date)
#define TESSALY_EVENT_FIELDS_moveConnectorAccount(F) F(Text, elId) F(Text, parentID) F(Date, date)

// --- Folders -------------------------------------------------------------------------------

#define TESSALY_FOLDER_EVENTS(KIND)                        \
    KIND(FolderCreationEvent, createFolder, Creation)      \
    KIND(FolderDeletionEvent, deleteFolder, None)          \
    KIND(FolderEditionEvent, editFolder, Edition)          \
    KIND(FolderMoveEvent, moveFolder, Edition)

// With a, b and c as values this gives {"elId":"a","name":"b","parentID":"c","T":"createFolder"}.
// All three constructor arguments are strings, so the compiler does not notice a swapped pair.
#define TESSALY_EVENT_FIELDS_createFolder(F) F(Text, elId) F(Text, name) F(Text, parentID)
#define TESSALY_EVENT_FIELDS_deleteFolder(F) F(Text, elId) F(DeletedAt, deletedAt)
#define TESSALY_EVENT_FIELDS_editFolder(F) F(Text, elId) F(Text, name) F(Date, date)
#define TESSALY_EVENT_FIELDS_moveFolder(F) F(Text, elId) F(Text, parentID) F(Date, date)

// --- IBANs and credit cards ----------------------------------------------------------------

#define TESSALY_PAYMENT_EVENTS(KIND)                                                  \
    KIND(IbanCreationEvent, createIban, Creation)                                     \
    KIND(IbanDeletionEvent, deleteIban, None)                                         \
    KIND(IbanTitleEditionEvent, editIbanTitle, Edition)                               \
    KIND(IbanNumberEditionEvent, editIbanNumber, Edition)                             \
    KIND(IbanBicEditionEvent, editIbanBic, Edition)                                   \
    KIND(IbanHolderNameEditionEvent, editIbanHolderName, Edition)                     \
    KIND(CreditCardCreationEvent, createCreditCard, Creation)                         \
    KIND(CreditCardDeletionEvent, deleteCreditCard, None)                             \
    KIND(CreditCardTitleEditionEvent, editCreditCardTitle, Edition)                   \
    KIND(CreditCardNumberEditionEvent, editCreditCardNumber, Edition)                 \
    KIND(CreditCardNameOnCardEditionEvent, editCreditCardNameOnCard, Edition)         \
    KIND(CreditCardExpiryDateEditionEvent, editCreditCardExpiryDate, Edition)         \
    KIND(CreditCardCvvEditionEvent, editCreditCardCvv, Edition)                       \
    KIND(CreditCardPostalCodeEditionEvent, editCreditCardPostalCode, Edition)

// Five strings in a row: only the order tells them apart in the constructor and in the visitor
// handler, so after a reordering here the old calls still compile and put values in the wrong
// fields.
#define TESSALY_EVENT_FIELDS_createIban(F) \
    F(Text, elId) F(Text, ibanTitle) F(Text, ibanNumber) F(Text, bic) F(Text, holderName)
#define TESSALY_EVENT_FIELDS_deleteIban(F) F(Text, elId)
#define TESSALY_EVENT_FIELDS_editIbanTitle(F) F(Text, elId) F(Text, ibanTitle) F(Date, date)
#define TESSALY_EVENT_FIELDS_editIbanNumber(F) F(Text, elId) F(Text, ibanNumber) F(Date, date)
// The key is bic, as in createIban, although the tag says IbanBic; the handler takes its name from
// the tag, the getter from the key.
#define TESSALY_EVENT_FIELDS_editIbanBic(F) F(Text, elId) F(Text, bic) F(Date, date)
#define TESSALY_EVENT_FIELDS_editIbanHolderName(F) F(Text, elId) F(Text, holderName) F(Date, date)
// expiryDate is a required Date like any other, and the kind has no date key for its creation. cvv
// may be absent or null; cardNumber may not. Both are left out of toString, while nameOnCard and
// postalCode are shown.
#define TESSALY_EVENT_FIELDS_createCreditCard(F)                                          \
    F(Text, elId) F(Text, cardTitle) F(SecretText, cardNumber) F(Text, nameOnCard)        \
    F(Date, expiryDate) F(Text, postalCode) F(SecretOptionalText, cvv)
#define TESSALY_EVENT_FIELDS_deleteCreditCard(F) F(Text, elId)
#define TESSALY_EVENT_FIELDS_editCreditCardTitle(F) F(Text, elId) F(Text, cardTitle) F(Date, date)
#define TESSALY_EVENT_FIELDS_editCreditCardNumber(F) \
    F(Text, elId) F(SecretText, cardNumber) F(Date, date)
#define TESSALY_EVENT_FIELDS_editCreditCardNameOnCard(F) \
    F(Text, elId) F(Text, nameOnCard) F(Date, date)
// Two dates side by side: the first is the edited value, the second the one that
// EditionEvent::date() returns. Swapped arguments would compile.
#define TESSALY_EVENT_FIELDS_editCreditCardExpiryDate(F) \
    F(Text, elId) F(Date, expiryDate) F(Date, date)
// The date comes before the value here, unlike every other edit.
#define TESSALY_EVENT_FIELDS_editCreditCardCvv(F) \
    F(Text, elId) F(Date, date) F(SecretOptionalText, cvv)
#define TESSALY_EVENT_FIELDS_editCreditCardPostalCode(F) \
    F(Text, elId) F(Text, postalCode) F(Date, date)

// --- Devices, master passwords and the password backup key ---------------------------------

#define TESSALY_DEVICE_EVENTS(KIND)                                                \
    KIND(PasswordBackupKeyGenerationEvent, generatePasswordBackupKey, None)        \
    KIND(DeviceAdditionEvent, addDevice, None)                                     \
    KIND(MasterPasswordUpdate, updateMasterPassword, None)                         \
    KIND(DeviceRemovalEvent, removeDevice, None)

#define TESSALY_EVENT_FIELDS_generatePasswordBackupKey(F) F(SecretText, passwordBackupKey)
// A deviceIndex of 2.9 in the JSON reads as 2, and its getter hands out a copy, where the other
// fields go out by const reference. The date does not make it an EditionEvent, which needs an elId
// too.
#define TESSALY_EVENT_FIELDS_addDevice(F) \
    F(Index, deviceIndex) F(Text, name) F(Text, appVersion) F(Date, date)
#define TESSALY_EVENT_FIELDS_updateMasterPassword(F) \
    F(Index, deviceIndex) F(SecretText, masterPwd) F(Date, date)
// "index" here, "deviceIndex" in the two kinds above.
#define TESSALY_EVENT_FIELDS_removeDevice(F) F(Index, index)

// --- Trusted contacts and backups ----------------------------------------------------------

#define TESSALY_TRUSTED_CONTACT_EVENTS(KIND)                                                \
    KIND(TrustedContactAdditionEvent, addTrustedContact, None)                              \
    KIND(TrustedContactNameEditionEvent, editTrustedContactName, None)                      \
    KIND(TrustedContactConfirmationEvent, confirmTrustedContact, None)                      \
    KIND(TrustedContactDropEvent, dropTrustedContact, None)                                 \
    KIND(MyDataBackup, myDataBackup, None)                                                  \
    KIND(MyDataBackupCancellation, cancelMyDataBackup, None)                                \
    KIND(ContactDataBackup, contactDataBackup, None)                                        \
    KIND(ContactDataBackupCancellation, cancelContactDataBackup, None)                      \
    KIND(MyPasswordBackup, myPasswordBackup, None)                                          \
    KIND(MyPasswordBackupCancellation, cancelMyPasswordBackup, None)                        \
    KIND(ContactPasswordBackup, contactPasswordBackup, ContactPasswordBackup)               \
    KIND(ContactPasswordBackupCancellation, cancelContactPasswordBackup, None)

// contactRelationshipID plays the part that elId has for elements: each kind of this family
// carries it as its first field.
#define TESSALY_EVENT_FIELDS_addTrustedContact(F) \
    F(Text, contactRelationshipID) F(Text, name) F(SecretText, secretKey)
#define TESSALY_EVENT_FIELDS_editTrustedContactName(F) F(Text, contactRelationshipID) F(Text, name)
#define TESSALY_EVENT_FIELDS_confirmTrustedContact(F) \
    F(Text, contactRelationshipID) F(Text, serverId)
#define TESSALY_EVENT_FIELDS_dropTrustedContact(F) F(Text, contactRelationshipID)
// A backup and its cancellation hold the same single field. For the value r1 the two JSON texts
// differ only in "T", myDataBackup against cancelMyDataBackup, so the meaning hangs on the tag
// alone.
#define TESSALY_EVENT_FIELDS_myDataBackup(F) F(Text, contactRelationshipID)
#define TESSALY_EVENT_FIELDS_cancelMyDataBackup(F) F(Text, contactRelationshipID)
#define TESSALY_EVENT_FIELDS_contactDataBackup(F) F(Text, contactRelationshipID)
#define TESSALY_EVENT_FIELDS_cancelContactDataBackup(F) F(Text, contactRelationshipID)
#define TESSALY_EVENT_FIELDS_myPasswordBackup(F) F(Text, contactRelationshipID)
#define TESSALY_EVENT_FIELDS_cancelMyPasswordBackup(F) F(Text, contactRelationshipID)
// The marker interface exposes contactRelationshipID only; passwordBackupKey is reached through
// the class itself or the visitor.
#define TESSALY_EVENT_FIELDS_contactPasswordBackup(F) \
    F(Text, contactRelationshipID) F(SecretText, passwordBackupKey)
// Not marked, so code that looks for ContactPasswordBackupEvent finds the backup but not its
// cancellation.
#define TESSALY_EVENT_FIELDS_cancelContactPasswordBackup(F) F(Text, contactRelationshipID)

// --- Shared vaults -------------------------------------------------------------------------

#define TESSALY_SHARED_VAULT_EVENTS(KIND)                                                   \
    KIND(SharedVaultCreationEvent, createSharedVault, None)                                 \
    KIND(SharedVaultUniqueElementSet, sharedVaultSetUniqueElement, None)                    \
    KIND(SharedVaultNameEditionEvent, sharedVaultEditName, None)                            \
    KIND(SharedVaultRecipientAdditionEvent, sharedVaultAddRecipient, None)                  \
    KIND(SharedVaultRecipientRemovalEvent, sharedVaultRemoveRecipient, None)                \
    KIND(SharedVaultDropEvent, dropSharedVault, None)                                       \
    KIND(SharedVaultTrashEvent, putSharedVaultInTrash, None)                                \
    KIND(SharedVaultRestoreFromTrashEvent, restoreSharedVaultFromTrash, None)               \
    KIND(GiveSharedVaultOwnershipEvent, giveSharedVaultOwnership, None)                     \
    KIND(RemoveSharedVaultOwnershipEvent, removeSharedVaultOwnership, None)                 \
    KIND(SharedVaultMoveToFolder, moveSharedVaultIntoFolder, None)

// Marked None although it has an elId, so it is no CreationEvent. secretKey is left out of
// toString; serverId is shown.
#define TESSALY_EVENT_FIELDS_createSharedVault(F) \
    F(Text, elId) F(Text, serverId) F(SecretText, secretKey)
// An empty list still has to be defined, as the tag is pasted into the macro name. The constructor
// and handler then take no arguments, two events of this kind are always equal, and the JSON is
// {"T":"sharedVaultSetUniqueElement"}.
#define TESSALY_EVENT_FIELDS_sharedVaultSetUniqueElement(F)
#define TESSALY_EVENT_FIELDS_sharedVaultEditName(F) F(Text, name)
// The number's key is idx here and in the recipient removal and ownership kinds, while
// removeDevice reads index and addDevice deviceIndex; a wrong one fails the read as a missing key.
#define TESSALY_EVENT_FIELDS_sharedVaultAddRecipient(F) F(Index, idx) F(Text, serverId) F(Text, name)
#define TESSALY_EVENT_FIELDS_sharedVaultRemoveRecipient(F) F(Index, idx)
#define TESSALY_EVENT_FIELDS_dropSharedVault(F) F(Text, elId)
// No fallback date here, unlike the element deletions.
#define TESSALY_EVENT_FIELDS_putSharedVaultInTrash(F) F(Text, elId) F(Date, deletedAt)
// The key is newParentID, not the parentID of the create and move kinds, and it is required.
#define TESSALY_EVENT_FIELDS_restoreSharedVaultFromTrash(F) F(Text, elId) F(Text, newParentID)
#define TESSALY_EVENT_FIELDS_giveSharedVaultOwnership(F) F(Index, idx)
#define TESSALY_EVENT_FIELDS_removeSharedVaultOwnership(F) F(Index, idx)
// elId comes second here, whereas it is first in the other kinds that have one. Both fields are
// strings, so arguments given in the usual order would compile and change places.
#define TESSALY_EVENT_FIELDS_moveSharedVaultIntoFolder(F) F(Text, sharedVaultId) F(Text, elId)

// --- Trash of internet accounts, secure codes and folders ----------------------------------

#define TESSALY_TRASH_EVENTS(KIND)                                                              \
    KIND(InternetAccountRestoreFromTrashEvent, restoreInternetAccountFromTrash, None)           \
    KIND(InternetAccountPermanentDeletionFromTrashEvent, permanentlyDeleteInternetAccountFromTrash, \
         None)                                                                                  \
    KIND(SecureCodeRestoreFromTrashEvent, restoreSecureCodeFromTrash, None)                     \
    KIND(SecureCodePermanentDeletionFromTrashEvent, permanentlyDeleteSecureCodeFromTrash, None) \
    KIND(FolderRestoreFromTrashEvent, restoreFolderFromTrash, None)                             \
    KIND(FolderPermanentDeletionFromTrashEvent, permanentlyDeleteFolderFromTrash, None)

#define TESSALY_EVENT_FIELDS_restoreInternetAccountFromTrash(F) F(Text, elId) F(Text, newParentID)
#define TESSALY_EVENT_FIELDS_permanentlyDeleteInternetAccountFromTrash(F) F(Text, elId)
#define TESSALY_EVENT_FIELDS_restoreSecureCodeFromTrash(F) F(Text, elId) F(Text, newParentID)
#define TESSALY_EVENT_FIELDS_permanentlyDeleteSecureCodeFromTrash(F) F(Text, elId)
#define TESSALY_EVENT_FIELDS_restoreFolderFromTrash(F) F(Text, elId) F(Text, newParentID)
// Holds the elId alone, while deleteFolder also has deletedAt.
#define TESSALY_EVENT_FIELDS_permanentlyDeleteFolderFromTrash(F) F(Text, elId)

// --- An event that could not be read ------------------------------------------------------

#define TESSALY_UNKNOWN_EVENTS(KIND) KIND(UnknownEvent, unknownEvent, None)

// The object is nested, not spread out: content {"T":"x"} is written as
// {"content":{"T":"x"},"T":"unknownEvent"}, so the inner tag survives beside this kind's own.
// toString gives the keys of content without their values.
#define TESSALY_EVENT_FIELDS_unknownEvent(F) F(Content, content)

// --- The whole union, in declaration order --------------------------------------------------

#define TESSALY_ALL_EVENTS(KIND)                 \
    TESSALY_SECURE_CODE_EVENTS(KIND)             \
    TESSALY_INTERNET_ACCOUNT_EVENTS(KIND)        \
    TESSALY_CONNECTOR_ACCOUNT_EVENTS(KIND)       \
    TESSALY_FOLDER_EVENTS(KIND)                  \
    TESSALY_PAYMENT_EVENTS(KIND)                 \
    TESSALY_DEVICE_EVENTS(KIND)                  \
    TESSALY_TRUSTED_CONTACT_EVENTS(KIND)         \
    TESSALY_SHARED_VAULT_EVENTS(KIND)            \
    TESSALY_TRASH_EVENTS(KIND)                   \
    TESSALY_UNKNOWN_EVENTS(KIND)
