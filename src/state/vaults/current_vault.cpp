/*
 * Holds the current vault and a change counter as two process-wide cascade values. The index and
 * the kind together identify a vault, in the hash as in the comparison.
 */
#include "state/vaults/current_vault.h"

#include "core/hash_combine.h"

namespace tessaly {

std::size_t CurrentVault::hashCode() const
{
    return hashValues(index, isPro);
}

CascadeValueNotifier<std::optional<CurrentVault>>& currentVault()
{
    static auto* value = new CascadeValueNotifier<std::optional<CurrentVault>>(std::nullopt);
    return *value;
}

CascadeValueNotifier<std::int64_t>& vaultStateUpdateCounter()
{
    static auto* value = new CascadeValueNotifier<std::int64_t>(0);
    return *value;
}

void setCurrentVault(std::int64_t index, bool isPro)
{
    currentVault().setValue(CurrentVault{index, isPro});
}

void unsetCurrentVault(std::int64_t index, bool isPro)
{
    // Personal vault 3 being locked leaves professional vault 3 current, because the kind is
    // compared too.
    if (currentVault().value() == CurrentVault{index, isPro}) currentVault().setValue(std::nullopt);
}

void vaultStateDidUpdate()
{
    auto& counter = vaultStateUpdateCounter();
    // 100 still passes the test and gives 101, while 101 fails it and gives 0.
    counter.setValue(counter.value() <= 100 ? counter.value() + 1 : 0);
}

std::optional<CurrentVault> useCurrentVault(Subscriber* subscriber)
{
    listenIf(subscriber, currentVault());
    return currentVault().value();
}

}  // namespace tessaly
