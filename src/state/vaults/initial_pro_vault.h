#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "model/vault_list/vault_public_description.h"
#include "state/engine/subscriber.h"
#include "state/engine/value_notifier.h"

namespace tessaly {

// The professional vault the vault list view is to open next (none at start), and a counter
// raised with each request, so that asking twice for the same vault is seen twice.
ValueNotifier<std::optional<std::int64_t>>& initialProVaultIndexNotifier();
ValueNotifier<std::int64_t>& initialProVaultIndexCounterNotifier();

// Called when a professional set-up ends with an authorised device.
void setInitialProVaultIndex(std::optional<std::int64_t> index);

// The vault list view's follower of those requests: use() subscribes the view to both values and
// to the vault list, and on its first call and whenever the counter moved since the last one,
// calls `callback` with the published professional description of the requested index (not when
// there is none, nor without index).
class InitialProVault {
public:
    using Callback = std::function<void(const ProVaultPublicDescription&)>;

    void use(const Callback& callback, Subscriber& subscriber);

private:
    std::optional<std::int64_t> m_seenCounter;
};

}  // namespace tessaly
