#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/elements/connector_account_dto.h"
#include "model/elements/credit_card_dto.h"
#include "model/elements/device_dto.h"
#include "model/elements/folder_dto.h"
#include "model/elements/iban_dto.h"
#include "model/elements/internet_account_dto.h"
#include "model/elements/secure_code_dto.h"
#include "model/elements/trashed_folder_dto.h"
#include "model/elements/trashed_internet_account_dto.h"
#include "model/elements/trashed_secure_code_dto.h"
#include "model/elements/trusted_contact_dto.h"
#include "model/events/tessaly_event.h"
#include "model/perso/insertion_ordered_map.h"
#include "model/perso/perso_vault_state.h"
#include "model/perso/shared_vault_dto.h"
#include "model/perso/slot_list.h"

// The personal vault state while the rebuild folds the logs into it. Elements are held as plain
// records, changed in place, and indexed by identifier, so that each event costs time in
// proportion to the elements it names; the views are made once, by finish().
namespace tessaly::detail {

struct InternetAccountEntry {
    InternetAccountDTO account;
    bool isOneElementSharedVault = false;
};
struct SecureCodeEntry {
    SecureCodeDTO code;
    bool isOneElementSharedVault = false;
};
struct ConnectorAccountEntry {
    ConnectorAccountDTO account;
    bool isOneElementSharedVault = false;
};
struct SharedVaultEntry {
    std::string key;
    SharedVaultDTO vault;
};
struct ParentMapEntry {
    std::string key;
    std::string parentID;
};

template <class T>
const std::string& idOf(const T& record)
{
    if constexpr (requires { record.id; }) {
        return record.id;
    } else if constexpr (requires { record.account.id; }) {
        return record.account.id;
    } else if constexpr (requires { record.code.id; }) {
        return record.code.id;
    } else {
        return record.key;
    }
}

inline const std::int64_t& deviceIndexOf(const DeviceDTO& device)
{
    return device.index;
}

template <class T>
using ById = SlotList<T, std::string, &idOf<T>>;

class PersoStateBuilder {
public:
    ById<CreditCardDTO> creditCards;
    ById<IbanDTO> ibans;
    SlotList<DeviceDTO, std::int64_t, &deviceIndexOf> devices;
    ById<FolderDTO> folders;
    ById<SecureCodeEntry> secureCodes;
    ById<InternetAccountEntry> internetAccounts;
    ById<ConnectorAccountEntry> connectorAccounts;
    ById<TrustedContactDTO> trustedContacts;
    // Keys are unique here.
    ById<SharedVaultEntry> sharedVaults;
    ById<TrashedInternetAccountDTO> trashedInternetAccounts;
    ById<TrashedSecureCodeDTO> trashedSecureCodes;
    ById<TrashedFolderDTO> trashedFolders;
    // Keys are unique here and never removed.
    ById<ParentMapEntry> sharedVaultParentMap;

    // Counts what each event of the main log creates; reserveCounted() then makes room for it.
    void count(const TessalyEvent& event);
    void reserveCounted();
    // One event of the main log.
    void applyEvent(const TessalyEvent& event);
    // One shared vault's log, after the whole main log.
    void applyShareVaultEvents(const std::string& key, const std::vector<TessalyEvent>& events);

    // The state, with its views; the builder is left empty.
    PersoVaultStateUnlocked::Fields finish();

private:
    std::size_t m_accountCreations = 0;
    std::size_t m_codeCreations = 0;
    std::size_t m_connectorCreations = 0;
    std::size_t m_folderCreations = 0;
};

// The web addresses without every entry that is exactly "https://".
std::vector<std::string> withoutBareScheme(const std::vector<std::string>& urls);

}  // namespace tessaly::detail
