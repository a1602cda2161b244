/*
 * Holds a vault state as vectors of values so that tests can compare two states with == and get
 * the name of the field at fault. A snapshot is taken from an unlocked state and no longer refers
 * to its views. Because the members are vectors, the order of elements and repeated identifiers
 * count in the comparison.
 */
#pragma once

#include <optional>
#include <string>
#include <tuple>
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
#include "model/perso/perso_vault_state.h"

namespace tessaly::testing {

// A personal vault state as plain comparable values: views become records plus their
// one-element flag. Views of a rebuilt state carry no deletion date and no strength.
struct PersoStateSnapshot {
    using Recipient = std::tuple<std::int64_t, std::string, std::string>;
    // The key is the one the state's map files the vault under. A recipient is its index, name and
    // server identifier, in that order, and the deletion date is empty unless the vault is in the
    // trash.
    struct Vault {
        std::string key;
        std::string name;
        std::vector<Recipient> recipients;
        std::optional<DateTime> deletedAt;
        friend bool operator==(const Vault&, const Vault&) = default;
    };

    std::vector<CreditCardDTO> creditCards;
    std::vector<IbanDTO> ibans;
    std::vector<DeviceDTO> devices;
    std::vector<FolderDTO> folders;
    std::vector<std::pair<SecureCodeDTO, bool>> secureCodes;
    std::vector<std::pair<InternetAccountDTO, bool>> internetAccounts;
    std::vector<std::pair<ConnectorAccountDTO, bool>> connectorAccounts;
    std::vector<TrustedContactDTO> trustedContacts;
    std::vector<Vault> sharedVaults;
    std::vector<TrashedInternetAccountDTO> trashedInternetAccounts;
    std::vector<TrashedSecureCodeDTO> trashedSecureCodes;
    std::vector<TrashedFolderDTO> trashedFolders;
    // Each pair holds a shared vault's key and then the identifier of the folder it was placed in.
    std::vector<std::pair<std::string, std::string>> sharedVaultParentMap;

    // A member added above joins this comparison by itself, but firstDifference lists its fields
    // by hand and needs a matching line; without it, unequal snapshots could give an empty name.
    friend bool operator==(const PersoStateSnapshot&, const PersoStateSnapshot&) = default;

    // The name of the first field that differs, or empty.
    static std::string firstDifference(const PersoStateSnapshot& a, const PersoStateSnapshot& b);
};

// Raises gtest expectations while copying, and returns a full snapshot even when one of them
// fails.
PersoStateSnapshot snapshotOf(const PersoVaultStateUnlocked& state);

}  // namespace tessaly::testing
