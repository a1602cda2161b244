#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "core/base64_key_pair.h"
#include "model/elements/connector_account_dto.h"
#include "model/elements/credit_card_dto.h"
#include "model/elements/folder_dto.h"
#include "model/elements/iban_dto.h"
#include "model/elements/internet_account_dto.h"
#include "model/elements/password_history_entry.h"
#include "model/elements/secure_code_dto.h"
#include "model/elements/trashed_folder_dto.h"
#include "model/elements/trashed_internet_account_dto.h"
#include "model/elements/trashed_secure_code_dto.h"
#include "model/pro/content_event_run.h"
#include "model/pro/ordered_text_map.h"
#include "model/pro/remapped_ids.h"
#include "model/server/device_password_backup_public_key.h"

namespace tessaly {

class TessalyEvent;

// The decrypted document of a professional vault. One mutable object per vault, owned by its
// orchestrator: events made on this device are applied to it in place, and everything the
// interface sees is derived from it (ProVaultStateUnlocked), never sharing its lists.
//
// Element identifiers are decimal texts drawn from `lastElementIndex`; the top of the folder
// tree is "0_0" and is no stored folder.
class RawProVaultContent {
public:
    // The user's box key pair in this vault; shared vault keys are sealed to its public key.
    Base64KeyPair sharingKeyPair;
    // Absent in documents written before it existed.
    std::optional<Base64KeyPair> signingKeyPair;
    // The last Shamir configuration this user trusted.
    std::optional<std::string> shamirTrustedConfigFootprint;
    std::int64_t lastElementIndex = 0;
    std::vector<DevicePasswordBackupPublicKey> devicePasswordBackupPublicKeyList;
    std::vector<CreditCardDTO> creditCardList;
    std::vector<IbanDTO> ibanList;
    std::vector<FolderDTO> folderList;
    std::vector<SecureCodeDTO> secureCodeList;
    std::vector<InternetAccountDTO> internetAccountList;
    std::vector<ConnectorAccountDTO> connectorAccountList;
    // Past and present passwords of the internet accounts, in the order they were recorded.
    std::vector<PasswordHistoryEntry> passwordHistory;
    std::vector<TrashedInternetAccountDTO> trashedInternetAccountList;
    std::vector<TrashedSecureCodeDTO> trashedSecureCodeList;
    std::vector<TrashedFolderDTO> trashedFolderList;
    // Shared vault server identifier (decimal text) to the folder of this vault that shows it.
    std::optional<OrderedTextMap> sharedVaultParentMap;
    // The frame of the object this content was read from: its keys in their order, null under
    // those this content holds, and the values of the others, so that unknown top-level keys
    // survive and the keys keep their places. Empty for a content built in memory; never written
    // as a key.
    boost::json::object lastReadJson;

    // Reads a document, then repairs duplicate identifiers of secure codes and internet accounts
    // and makes sure the counter stands above every identifier in the document. A missing or
    // mistyped value raises JsonReadError; a live element identifier that is not a decimal
    // integer, or an unreadable date, raises FormatException. `object` becomes `lastReadJson`,
    // each list taken out of it as it is read: a document read once is neither copied nor held
    // beside its lists.
    static RawProVaultContent fromJson(boost::json::object object);

    // The fresh document laid over `lastReadJson` (rawProVaultContentMergeMaps).
    boost::json::object toJson() const;
    // toJson's text as boost::json::serialize writes it, written without the tree.
    std::string toJsonText() const;

    // A new vault: one password-backup device, the given key pairs, no elements, an empty
    // shared vault map.
    static RawProVaultContent empty(std::string deviceId, std::string devicePasswordBackupPublicKey,
                                    Base64KeyPair sharingKeyPair, Base64KeyPair signingKeyPair);

    // Advances the counter and returns it as decimal text.
    std::string nextElementID();

    // Applies one event made on this device. Every identifier the event names (element,
    // parent, new parent, and the folder of a shared vault placement) goes through
    // `remappedIds` first; identifiers already stored are never rewritten. A creation whose
    // identifier is already live is skipped; the counter rises to every created identifier.
    // Edits, moves, deletions and restores of an identifier the content lacks change nothing.
    // Kinds that make no sense in a professional vault (shared vault administration, devices,
    // master password, trusted contacts) raise std::runtime_error with a fixed message and change
    // nothing. Several events in a row go through an EventRun instead.
    void applyEvent(const TessalyEvent& event, const RemappedIds& remappedIds = {});

    using EventRun = ContentEventRun<RawProVaultContent>;

    // Makes room in the lists for the creations among `events`, about to be applied: an import's
    // accounts go in without their lists growing by doubling. Room for a few is left to the lists'
    // own growth.
    void reserveForCreations(std::span<const TessalyEvent> events);

    friend bool operator==(const RawProVaultContent&, const RawProVaultContent&) = default;

private:
    // The sixteen keys of the document, in their order.
    boost::json::object freshJson() const;
    template <class Out>
    void writeJson(Out& out) const;
};

}  // namespace tessaly
