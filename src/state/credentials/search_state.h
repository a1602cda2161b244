#pragma once

#include <cstdint>
#include <string>

#include <qcorotask.h>

#include "state/credentials/credential_filter.h"
#include "state/engine/cascade_value_notifier.h"

namespace tessaly {

// Root cascade values of what the user typed and chose; setting one recomputes what depends on
// it. The texts are kept as typed: they are normalised where they are used.
//
// The credential list's and the trash's search text.
CascadeValueNotifier<std::string>& searchState();
// The folder picker's search text.
CascadeValueNotifier<std::string>& folderSearchState();
// The payment list's search text.
CascadeValueNotifier<std::string>& paymentSearchQueryState();
// The credential list filter; every set filter is a change.
CascadeValueNotifier<CredentialFilter>& credentialFilterState();
// Whether the current vault's filter is stored on this device.
CascadeValueNotifier<bool>& persistCredentialFiltersOnDeviceState();

void setSearch(std::string text);
void setFolderSearch(std::string text);
void storySetPaymentSearchQuery(std::string text);

// Applies the changes with the consistency rules (applyFilterChanges), publishes the filter and
// stores it in the background when storage is on for the current vault.
void setFilter(const CredentialFilterChanges& changes);
// Publishes CredentialFilter::none(); stores it in the background, like setFilter, only when
// `shouldPersist` (locking a vault resets without storing, so the stored filter survives).
void resetFilter(bool shouldPersist = true);

// Loads a vault's storage choice and, when it is on, its stored filter. Errors are reported
// ("initCredentialFilterPersistence") and change nothing further.
QCoro::Task<> initCredentialFilterPersistence(std::int64_t vaultIndex);
// Publishes the choice at once, then in the background stores it for the current vault with
// the filter in force (or, when switched off, nothing in place of the stored filter). Errors are
// reported ("setPersistCredentialFiltersOnDevice").
void setPersistCredentialFiltersOnDevice(bool keep);

}  // namespace tessaly
