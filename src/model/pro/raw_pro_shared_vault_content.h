#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "core/date_time.h"
#include "model/elements/connector_account_dto.h"
#include "model/elements/folder_dto.h"
#include "model/elements/internet_account_dto.h"
#include "model/elements/password_history_entry.h"
#include "model/elements/secure_code_dto.h"
#include "model/elements/trashed_folder_dto.h"
#include "model/elements/trashed_internet_account_dto.h"
#include "model/elements/trashed_secure_code_dto.h"
#include "model/pro/content_event_run.h"
#include "model/pro/remapped_ids.h"
#include "model/pro/shared_vault_content_details.h"
#include "model/pro/vault_stats.h"

namespace tessaly {

class TessalyEvent;

// The decrypted content of one professional shared vault, owned and changed in place by its
// orchestrator. Identifiers are the shared vault's own, without the "sv<id>/" prefix that the
// state adds; the root "0_0" is never stored.
class RawProSharedVaultContent {
public:
    // The last number handed out by nextElementID; never decreases.
    std::int64_t lastElementID = 0;
    std::vector<FolderDTO> folderList;
    std::vector<InternetAccountDTO> internetAccountList;
    std::vector<ConnectorAccountDTO> connectorAccountList;
    std::vector<SecureCodeDTO> secureCodeList;
    // In order of addition, the entries of the reading repair in front.
    std::vector<PasswordHistoryEntry> passwordHistory;
    // Made to share one single element; absent means false.
    std::optional<bool> isOneElementVault;
    std::vector<TrashedInternetAccountDTO> trashedInternetAccountList;
    std::vector<TrashedSecureCodeDTO> trashedSecureCodeList;
    std::vector<TrashedFolderDTO> trashedFolderList;
    // Present while the whole shared vault is in the trash.
    std::optional<DateTime> deletedAt;
    // The object the last fromJson read; empty otherwise.
    boost::json::object lastReadJson;

    static RawProSharedVaultContent empty(bool isOneElementVault);

    // Reads the content, then gives every account whose current password is missing from the
    // history an entry dated 2023-07-12 (local), and repairs duplicate identifiers of secure
    // codes and internet accounts. A missing or mistyped value raises JsonReadError, an
    // unreadable date FormatException. `object` becomes `lastReadJson`: moved in, not copied.
    static RawProSharedVaultContent fromJson(boost::json::object object);

    // The eleven keys laid over `lastReadJson` (rawProVaultContentMergeMaps).
    boost::json::object toJson() const;

    // Advances the counter and returns it as decimal text.
    std::string nextElementID();

    // Applies one event. Every identifier it names loses any "sv<id>/" prefix and then goes
    // through `remappedIds`; the counter is left alone. A creation of a live identifier adds
    // nothing (no history entry either); a password edit always adds a history entry.
    // Payments, devices, master passwords, trusted contacts and the administration of personal
    // shared vaults raise std::runtime_error with a fixed message and change nothing. Several
    // events in a row go through an EventRun instead.
    void applyEvent(const TessalyEvent& event, const RemappedIds& remappedIds = {});

    using EventRun = ContentEventRun<RawProSharedVaultContent>;

    // computeVaultStats over the internet accounts and the number of secure codes.
    VaultStats getStats(const PasswordOccurrences& passwordOccurrences) const;

    // What the organisation server may see: connector accounts then internet accounts (web
    // addresses reduced to scheme and host), then secure codes; identifiers as stored.
    SharedVaultContentDetails getContentDetailsForServerView() const;

    friend bool operator==(const RawProSharedVaultContent&,
                           const RawProSharedVaultContent&) = default;
};

}  // namespace tessaly
