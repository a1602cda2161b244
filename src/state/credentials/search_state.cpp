/*
 * Holds the search texts, the credential filter and the choice to store that filter, and moves the
 * last two to and from storage kept per vault index. Setters publish first, then start a coroutine
 * that takes the filter back from its notifier; loading reads the choice first and the filter only
 * if it is on. Exceptions inside the coroutines go to the error reporter, not to the caller.
 */
#include "state/credentials/search_state.h"

#include <exception>
#include <optional>
#include <utility>

#include "core/error_reporter_interface.h"
#include "platform/settings/credential_filter_persistor.h"
#include "state/vaults/current_vault.h"

namespace tessaly {
namespace {

// Runs in the background: nobody waits for it.
QCoro::Task<> persistCredentialFilterValueIfEnabled()
{
    try {
        const auto current = currentVault().value();
        if (!persistCredentialFiltersOnDeviceState().value() || !current) co_return;
        // The index and the filter are both taken before the first wait, so a vault change during
        // the write cannot pair one vault's filter with another's index.
        auto write = CredentialFilterPersistor::setPersistedFilterValue(
            current->index, credentialFilterState().value().toMap());
        co_await write;
    } catch (...) {
        errorReporter().reportException(std::current_exception(),
                                        "_persistCredentialFilterValueIfEnabled");
    }
}

// Takes the choice as an argument and keeps its own copy of the current vault, so both writes go
// to the same index even if another vault becomes current between them.
QCoro::Task<> persistChoice(bool keep)
{
    try {
        const auto current = currentVault().value();
        if (!current) co_return;
        // Read before the first wait, so that the filter stored is the one in force now.
        std::optional<boost::json::object> filter;
        if (keep) filter = credentialFilterState().value().toMap();
        auto writeChoice = CredentialFilterPersistor::setShouldPersistFiltersOnDevice(current->index, keep);
        co_await writeChoice;
        // Reached only once the choice is written: if that write throws, the stored filter stays
        // as it was.
        auto writeFilter = CredentialFilterPersistor::setPersistedFilterValue(current->index, std::move(filter));
        co_await writeFilter;
    } catch (...) {
        errorReporter().reportException(std::current_exception(),
                                        "setPersistCredentialFiltersOnDevice");
    }
}

}  // namespace

CascadeValueNotifier<std::string>& searchState()
{
    // Built on the first call and never deleted, so references to it stay valid until the process
    // ends. The other accessors here work the same way.
    static auto* value = new CascadeValueNotifier<std::string>(std::string());
    return *value;
}

CascadeValueNotifier<std::string>& folderSearchState()
{
    static auto* value = new CascadeValueNotifier<std::string>(std::string());
    return *value;
}

CascadeValueNotifier<std::string>& paymentSearchQueryState()
{
    static auto* value = new CascadeValueNotifier<std::string>(std::string());
    return *value;
}

CascadeValueNotifier<CredentialFilter>& credentialFilterState()
{
    static auto* value = new CascadeValueNotifier<CredentialFilter>(CredentialFilter::none());
    return *value;
}

CascadeValueNotifier<bool>& persistCredentialFiltersOnDeviceState()
{
    static auto* value = new CascadeValueNotifier<bool>(false);
    return *value;
}

void setSearch(std::string text)
{
    searchState().setValue(std::move(text));
}

void setFolderSearch(std::string text)
{
    folderSearchState().setValue(std::move(text));
}

void storySetPaymentSearchQuery(std::string text)
{
    paymentSearchQueryState().setValue(std::move(text));
}

void setFilter(const CredentialFilterChanges& changes)
{
    // Must come before the persist call, which reads the filter back from this notifier.
    credentialFilterState().setValue(applyFilterChanges(credentialFilterState().value(), changes));
    persistCredentialFilterValueIfEnabled();
}

void resetFilter(bool shouldPersist)
{
    credentialFilterState().setValue(CredentialFilter::none());
    // With storage on, this replaces the vault's stored filter with the empty one.
    if (shouldPersist) persistCredentialFilterValueIfEnabled();
}

QCoro::Task<> initCredentialFilterPersistence(std::int64_t vaultIndex)
{
    try {
        auto readChoice = CredentialFilterPersistor::shouldPersistFiltersOnDevice(vaultIndex);
        const bool keep = co_await readChoice;
        persistCredentialFiltersOnDeviceState().setValue(keep);
        if (!keep) co_return;
        auto readFilter = CredentialFilterPersistor::getPersistedFilterValue(vaultIndex);
        const std::optional<boost::json::object> stored = co_await readFilter;
        // Set directly rather than through setFilter, so a filter just read is not written back.
        // With nothing stored, the filter in force stays.
        if (stored) credentialFilterState().setValue(CredentialFilter::fromMap(*stored));
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "initCredentialFilterPersistence");
    }
}

void setPersistCredentialFiltersOnDevice(bool keep)
{
    persistCredentialFiltersOnDeviceState().setValue(keep);
    // Without a current vault this stores nothing, and the choice is only published.
    persistChoice(keep);
}

}  // namespace tessaly
