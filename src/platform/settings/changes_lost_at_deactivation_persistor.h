#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <qcorotask.h>

namespace tessaly {

// What a device an administrator deactivated could not send, for the user to be told once.
struct ChangesLostAtDeactivation {
    std::size_t changes = 0;
    // The elements the changes were about, each once, as the vault named them.
    std::vector<std::string> elementNames;

    friend bool operator==(const ChangesLostAtDeactivation&, const ChangesLostAtDeactivation&) = default;
};

// "VAULT_<index>_CHANGES_LOST_AT_DEACTIVATION": kept from the moment the deactivation drops the
// changes until the user is told, across an end of the app. The element names are the vault's
// content: the value is kept sealed as a protected value.
class ChangesLostAtDeactivationPersistor {
public:
    // Raises what the settings or the protection raise.
    static QCoro::Task<> keep(std::int64_t index, ChangesLostAtDeactivation lost);
    // What is kept; nothing when none is.
    static QCoro::Task<std::optional<ChangesLostAtDeactivation>> read(std::int64_t index);
    // The user was told.
    static QCoro::Task<> forget(std::int64_t index);
};

}  // namespace tessaly
