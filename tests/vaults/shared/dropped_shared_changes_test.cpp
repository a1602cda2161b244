// What the user reads of a personal shared vault that left the vault with changes unsent: which
// shared vault, and which elements, by the names its stored log gives them.
#include <gtest/gtest.h>

#include "model/events/all_events.h"
#include "vaults/perso/dropped_shared_changes.h"

namespace tessaly {
namespace {

// Only the element's id and name vary between the cases, since the expected result carries names
// and no login, password or time. That is also why `DateTime::now()` cannot make a comparison
// fail.
TessalyEvent account(const std::string& elId, const std::string& name)
{
    return InternetAccountCreationEvent(elId, name, {}, "ann", "pw", std::nullopt, std::nullopt, "0_0",
                                        DateTime::now());
}

TEST(UnsentSharedChanges, NameTheSharedVaultAndTheElementsAsStoredOrByACreationsOwnName)
{
    using Reason = SharedChangesNotKeptReason;
    // Both the shared vault and folder "1_1_2" are renamed later in this log, at 6 and 5, so the
    // expected names are "Our family" and "Children", not "Family" and "Kids".
    const EventList folder = {{1, SharedVaultNameEditionEvent("Family")},
                              {2, SharedVaultRecipientAdditionEvent(1, "me", "Bob")},
                              {3, account("1_1_1", "Streaming")},
                              {4, FolderCreationEvent("1_1_2", "Kids", "0_0")},
                              {5, FolderEditionEvent("1_1_2", "Children", DateTime::now())},
                              {6, SharedVaultNameEditionEvent("Our family")}};
    // The unique element event is what sets the expected flag to true. The name "-" says nothing
    // to a user, so "Wiki" has to be told as well.
    const EventList oneElement = {{1, SharedVaultUniqueElementSet()},
                                  {2, SharedVaultNameEditionEvent("-")},
                                  {3, SharedVaultRecipientAdditionEvent(1, "me", "Bob")},
                                  {4, account("1_1_1", "Wiki")}};
    struct Case {
        const char* what;
        EventList stored;
        std::vector<TessalyEvent> unsent;
        SharedChangesNotKept told;
    };
    // In the first case five events are unsent and the count is 5, recipient removal included, but
    // only three names are told. "1_1_1" is edited twice and named once, as the log has it.
    // "1_1_3" is not in the log, so "Bank" comes from its own creation. Names follow the order of
    // first mention.
    const Case cases[] = {
        {"an edit names the element as stored, not as it renames it; a creation by its own name; once each",
         folder,
         {InternetAccountNameEditionEvent("1_1_1", "Streaming (Bob)", DateTime::now()), account("1_1_3", "Bank"),
          InternetAccountNoteEditionEvent("1_1_1", std::string("family plan"), DateTime::now()),
          FolderMoveEvent("1_1_2", "0_0", DateTime::now()), SharedVaultRecipientRemovalEvent(2)},
         {"Our family", false, {"Streaming", "Bank", "Children"}, 5, Reason::accessRemoved}},
        {"a shared vault of one element is named after it",
         oneElement,
         {SharedVaultRecipientRemovalEvent(2)},
         {"-", true, {"Wiki"}, 1, Reason::accessRemoved}},
        {"a shared vault that never reached the server, by its queue",
         {},
         {SharedVaultUniqueElementSet(), SharedVaultNameEditionEvent("-"), account("1_1_1", "Mail"),
          InternetAccountPasswordEditionEvent("1_1_1", "pw-2", DateTime::now())},
         {"-", true, {"Mail"}, 4, Reason::accessRemoved}},
        {"nothing unsent", folder, {}, {"Our family", false, {}, 0, Reason::accessRemoved}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unsentSharedChanges(c.stored, c.unsent), c.told) << c.what;
    }
}

}  // namespace
}  // namespace tessaly
