/*
 * Carries a request to open a professional vault from the code that makes it to the view that
 * answers it. The request is an index plus a counter, and each InitialProVault remembers the last
 * counter it handled, so one request runs its callback at most once however often use() is called.
 */
#include "state/vaults/initial_pro_vault.h"

#include <variant>

#include "state/vaults/vault_list_orchestrator.h"

namespace tessaly {

ValueNotifier<std::optional<std::int64_t>>& initialProVaultIndexNotifier()
{
    static ValueNotifier<std::optional<std::int64_t>> notifier(std::nullopt);
    return notifier;
}

ValueNotifier<std::int64_t>& initialProVaultIndexCounterNotifier()
{
    static ValueNotifier<std::int64_t> notifier(0);
    return notifier;
}

void setInitialProVaultIndex(std::optional<std::int64_t> index)
{
    // The index is set first, so a listener told of the counter's change already reads the new
    // index.
    initialProVaultIndexNotifier().setValue(index);
    auto& counter = initialProVaultIndexCounterNotifier();
    counter.setValue(counter.value() + 1);
}

void InitialProVault::use(const Callback& callback, Subscriber& subscriber)
{
    subscriber.listen(initialProVaultIndexNotifier());
    subscriber.listen(initialProVaultIndexCounterNotifier());
    subscriber.listen(vaultListOrchestrator());

    const std::int64_t counter = initialProVaultIndexCounterNotifier().value();
    // An empty m_seenCounter equals no number, so the first call goes on even while the counter is
    // 0.
    if (m_seenCounter == counter) return;
    // Recorded before the callback runs: if the callback leads back into use(), the same request
    // is not answered twice.
    m_seenCounter = counter;

    const auto index = initialProVaultIndexNotifier().value();
    if (!index) return;
    for (const auto& description : vaultListOrchestrator().value()) {
        const auto* pro = std::get_if<ProVaultPublicDescription>(&description);
        if (pro && pro->index() == *index) {
            callback(*pro);
            return;
        }
    }
}

}  // namespace tessaly
