/*
 * Builds an open personal vault's state by running its logs through a PersoStateBuilder, and tells
 * whether a shared vault lies below a folder. Both initWithEvents overloads wrap their main log in
 * a function that visits its events, and rebuild calls that function twice, so it must give the
 * same events in the same order each time.
 */
#include "model/perso/perso_vault_state.h"

#include "model/perso/perso_state_builder.h"
#include "model/queries/credential_queries.h"

namespace tessaly {

// The cast moves only the base part, the element lists; the members that Fields itself declares
// are still intact for the lines below.
PersoVaultStateUnlocked::PersoVaultStateUnlocked(Fields fields)
    : UnlockedVaultElements(std::move(static_cast<VaultElementLists&>(fields))),
      m_devices(std::move(fields.devices)),
      m_trustedContacts(std::move(fields.trustedContacts)),
      m_sharedVaults(std::move(fields.sharedVaults)),
      m_sharedVaultParentMap(std::move(fields.sharedVaultParentMap))
{
}

namespace {

// `forEachEvent(visit)` calls visit on each event of the main log in order.
template <class ForEachEvent>
std::shared_ptr<const PersoVaultStateUnlocked> rebuild(const ForEachEvent& forEachEvent,
                                                       const std::vector<PersoSharedVaultLog>& sharedVaultLogs)
{
    detail::PersoStateBuilder builder;
    forEachEvent([&builder](const TessalyEvent& event) { builder.count(event); });
    // The counts are complete only after the first pass, and the room must be made before the
    // second pass adds elements.
    builder.reserveCounted();
    forEachEvent([&builder](const TessalyEvent& event) { builder.applyEvent(event); });
    // These logs come last because their keys name elements that the main log creates.
    for (const PersoSharedVaultLog& log : sharedVaultLogs) {
        if (!log.events.empty()) {
            builder.applyShareVaultEvents(log.key, log.events);
        }
    }
    // finish() empties the builder, so nothing may be applied after it.
    return std::make_shared<const PersoVaultStateUnlocked>(builder.finish());
}

}  // namespace

std::shared_ptr<const PersoVaultStateUnlocked> PersoVaultStateUnlocked::initWithEvents(
    const std::vector<TessalyEvent>& mainLog,
    const std::vector<PersoSharedVaultLog>& sharedVaultLogs)
{
    return rebuild(
        [&mainLog](const auto& visit) {
            for (const TessalyEvent& event : mainLog) visit(event);
        },
        sharedVaultLogs);
}

std::shared_ptr<const PersoVaultStateUnlocked> PersoVaultStateUnlocked::initWithEvents(
    const EventList& eventList, const std::vector<TessalyEvent>& eventQueue,
    const std::vector<PersoSharedVaultLog>& sharedVaultLogs)
{
    return rebuild(
        [&](const auto& visit) { forEachEventInLogOrder(eventList, eventQueue, visit); },
        sharedVaultLogs);
}

bool PersoVaultStateUnlocked::hasSharedVaultChild(std::string_view folderID) const
{
    // Each query starts with an empty set: a folder left from an earlier search would be skipped
    // and could hide a shared vault below it.
    std::unordered_set<std::string> alreadyCheckedFolders;
    return hasSharedVaultChild(folderID, alreadyCheckedFolders);
}

bool PersoVaultStateUnlocked::hasSharedVaultChild(
    std::string_view folderID, std::unordered_set<std::string>& alreadyCheckedFolders) const
{
    return hasSharedVaultBelow(folders(), folderID, alreadyCheckedFolders);
}

}  // namespace tessaly
