#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "state/engine/cascade_value_notifier.h"
#include "state/engine/subscriber.h"

namespace tessaly {

// The vault the vault screen shows: its index and kind.
struct CurrentVault {
    std::int64_t index = 0;
    bool isPro = false;

    std::size_t hashCode() const;
    friend bool operator==(const CurrentVault&, const CurrentVault&) = default;
};

// Root cascade value: the current vault, none at start. A vault is current only while unlocked:
// its lock sets none when it is the current one.
CascadeValueNotifier<std::optional<CurrentVault>>& currentVault();

// Root cascade value whose changes, not its value, mean something: any vault published a state.
CascadeValueNotifier<std::int64_t>& vaultStateUpdateCounter();

// Makes the vault current; an equal current vault changes nothing.
void setCurrentVault(std::int64_t index, bool isPro);
// Makes none current when that vault is: at its lock, and before it leaves the vault list, so
// that nothing reaches for it through the current vault any more.
void unsetCurrentVault(std::int64_t index, bool isPro);

// Moves vaultStateUpdateCounter through 0 to 101 and back to 0, so that every call changes it.
// Every vault orchestrator listens to its own state with it.
void vaultStateDidUpdate();

// The current vault; with a subscriber, the screen follows it.
std::optional<CurrentVault> useCurrentVault(Subscriber* subscriber);

}  // namespace tessaly

template <>
struct std::hash<tessaly::CurrentVault> {
    std::size_t operator()(const tessaly::CurrentVault& vault) const { return vault.hashCode(); }
};
