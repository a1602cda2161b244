/*
 * Sums up for the user the changes lost with a shared vault. A first pass over the stored log
 * collects the vault's name and the latest name of each element; a second pass over the unsent
 * events then looks up the elements they touched among those names. The stored log must be read
 * first, because its names take precedence over the unsent ones. The summary is passed on only
 * when it counts at least one change.
 */
#include "vaults/perso/dropped_shared_changes.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "model/events/connector_account_events.h"
#include "model/events/folder_events.h"
#include "model/events/internet_account_events.h"
#include "model/events/secure_code_events.h"
#include "model/events/shared_vault_events.h"

namespace tessaly {

namespace {

struct Naming {
    std::string elId;
    std::string name;
    // An account, a code or a connector account comes to life: what a shared vault of one
    // element holds.
    bool createsCredential = false;
};

// Yields nothing for an event of another type, so the caller can try one type after another.
template <class Event>
std::optional<Naming> namingAs(const TessalyEvent& event, bool createsCredential)
{
    const auto* typed = event.getIf<Event>();
    if (!typed) return std::nullopt;
    return Naming{typed->elId(), typed->name(), createsCredential};
}

// The element an event creates or renames, with the name it gives it.
std::optional<Naming> namingOf(const TessalyEvent& event)
{
    // Each try tests for a different event type. An element type missing from this list would have
    // no name in the summary.
    for (const auto& naming :
         {namingAs<InternetAccountCreationEvent>(event, true), namingAs<SecureCodeCreationEvent>(event, true),
          namingAs<ConnectorAccountCreationEvent>(event, true), namingAs<FolderCreationEvent>(event, false),
          namingAs<InternetAccountNameEditionEvent>(event, false), namingAs<SecureCodeNameEditionEvent>(event, false),
          namingAs<ConnectorAccountNameEditionEvent>(event, false), namingAs<FolderEditionEvent>(event, false)}) {
        if (naming) return naming;
    }
    return std::nullopt;
}

void addOnce(std::vector<std::string>& names, std::string name)
{
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
}

}  // namespace

SharedChangesNotKept unsentSharedChanges(const EventList& stored, const std::vector<TessalyEvent>& unsent)
{
    SharedChangesNotKept changes;
    changes.reason = SharedChangesNotKeptReason::accessRemoved;
    // Counts events, not elements: three edits of one stored code give 3 here but a single name
    // below.
    changes.changeCount = unsent.size();
    std::unordered_map<std::string, std::string> names;
    std::optional<std::string> firstCredential;
    std::optional<std::string> unsentName;
    const auto read = [&](const TessalyEvent& event, std::optional<std::string>& sharedVaultName) {
        if (const auto* named = event.getIf<SharedVaultNameEditionEvent>()) sharedVaultName = named->name();
        if (event.getIf<SharedVaultUniqueElementSet>()) changes.singleElement = true;
    };
    std::optional<std::string> storedName;
    for (const auto& [index, event] : stored) {
        read(event, storedName);
        if (std::optional<Naming> naming = namingOf(event)) {
            if (naming->createsCredential && !firstCredential) firstCredential = naming->name;
            // Later namings overwrite earlier ones: an element created as "A" and renamed "B" in
            // the stored log is known as "B".
            names.insert_or_assign(naming->elId, naming->name);
        }
    }
    for (const TessalyEvent& event : unsent) {
        read(event, unsentName);
        const std::optional<std::string> elId = elementIdOf(event);
        if (!elId) continue;
        // An unsent rename of a stored element is reported under the stored name, and only once.
        if (const auto known = names.find(*elId); known != names.end()) {
            addOnce(changes.elementNames, known->second);
        } else if (std::optional<Naming> naming = namingOf(event)) {
            if (naming->createsCredential && !firstCredential) firstCredential = naming->name;
            addOnce(changes.elementNames, std::move(naming->name));
        }
    }
    // A shared vault that never reached the server has its name in its queue only.
    changes.sharedVaultName = storedName ? *storedName : unsentName.value_or("");
    // Covers unsent events that touch no element, such as a rename of the vault alone: the first
    // credential created then stands for the single element.
    if (changes.singleElement && changes.elementNames.empty() && firstCredential) {
        changes.elementNames.push_back(*firstCredential);
    }
    return changes;
}

void tellSharedChangesDropped(SharedChangesNotKept dropped)
{
    if (dropped.changeCount == 0) return;
    addSharedChangesNotKept(std::move(dropped));
}

}  // namespace tessaly
