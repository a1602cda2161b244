#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>

#include "model/vault_list/vault_public_description.h"

namespace tessaly {

// The vault list file "vaults.json": every vault on this device with what the app must know of
// it while it is locked.
struct PersistableVaultList {
    // Index the next new vault receives.
    std::int64_t nextVaultIndex = 1;
    std::vector<PersoVaultPublicDescription> persoVaultList;
    std::vector<ProVaultPublicDescription> proVaultList;

    // nextVaultIndex 1 and no vault.
    static PersistableVaultList defaultList() { return {}; }

    static PersistableVaultList fromJson(const boost::json::object& object);
    boost::json::object toMap() const;

    PersistableVaultList copyWith(
        std::optional<std::int64_t> nextVaultIndex = std::nullopt,
        std::optional<std::vector<PersoVaultPublicDescription>> persoVaultList = std::nullopt,
        std::optional<std::vector<ProVaultPublicDescription>> proVaultList = std::nullopt) const;

    // The file's text: compact JSON.
    std::string toFileText() const;

    // Reads the file's text, `fileText` being nullopt when there is no file; the caller then
    // writes toFileText() of the default list to the file. A text of two characters or fewer
    // is the default list. A text that is not JSON is repaired by dropping characters from its
    // end (in one pass: a crash can leave megabytes of NUL bytes), and `log` gets one line for
    // it before the repair. A missing key or a wrong type raises JsonReadError.
    static PersistableVaultList fromFileText(
        std::optional<std::string_view> fileText,
        const std::function<void(const std::string& line)>& log = {});

    friend bool operator==(const PersistableVaultList&, const PersistableVaultList&) = default;
};

}  // namespace tessaly

template <>
struct std::hash<tessaly::PersistableVaultList> {
    std::size_t operator()(const tessaly::PersistableVaultList& value) const noexcept;
};
