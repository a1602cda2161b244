/*
 * Checks the queue of events that wait to be uploaded. The queue keeps each event and its identity
 * at the same position, and "applied" counts the events at its head that the content already
 * holds. An upload marks the document with how far it got, heldBy finds that mark again, and
 * forgetFirst then drops the events it covers. When created elements get new numbers, renumberFrom
 * rewrites the queue and records old and new numbers. renumberUnshown then makes later additions
 * follow them until shown() is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <set>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "model/events/all_events.h"
#include "support/allocation_count.h"
#include "vaults/pro/unsent_events.h"

namespace tessaly {
namespace {

// One fixed moment, so that events built twice from the same arguments compare equal.
const DateTime kDate = DateTime::local(2024, 3, 1, 10);

// Adds the events one by one, in the order given, so position i of the list is position i of the
// queue and of ids().
UnsentEvents queueOf(const std::vector<TessalyEvent>& events)
{
    UnsentEvents queue;
    for (const TessalyEvent& event : events) queue.add(event);
    return queue;
}

TEST(UnsentEvents, KeptAtRestWithTheirIdentities)
{
    const UnsentEvents queue = queueOf({FolderCreationEvent("3", "Bank", "0_0"),
                                        SecureCodeCreationEvent("4", "Door", "1234", "3", "note")});
    const UnsentEvents back = UnsentEvents::fromJson(queue.toJson());
    EXPECT_EQ(back.events(), queue.events());
    EXPECT_EQ(back.ids(), queue.ids());
    // A set drops duplicates, so a size of 2 shows that the two identities differ.
    EXPECT_EQ(std::set<std::string>(queue.ids().begin(), queue.ids().end()).size(), 2u);
    EXPECT_EQ(back.applied, 0u);

    // Written before events had identities: they get fresh ones, all different.
    const UnsentEvents older = UnsentEvents::fromJson(
        R"([{"elId":"3","name":"Bank","parentID":"0_0","T":"createFolder"},)"
        R"({"elId":"3","name":"Bank 2","date":"2024-03-01T10:00:00.000","T":"editFolder"}])");
    // Stops the test here if an event was lost, since the lines below index both.
    ASSERT_EQ(older.size(), 2u);
    EXPECT_EQ(older.events()[0], TessalyEvent(FolderCreationEvent("3", "Bank", "0_0")));
    EXPECT_NE(older.ids()[0], older.ids()[1]);
    EXPECT_FALSE(older.ids()[0].empty());

    EXPECT_TRUE(UnsentEvents::fromJson("[]").empty());
    // The text must be an array. Anything else throws rather than reading as an empty queue, which
    // would pass for "nothing unsent".
    EXPECT_ANY_THROW(UnsentEvents::fromJson("{}"));
}

TEST(UnsentEvents, SharedVaultsQueuesAreKeptAtRestEachWithItsSharedVault)
{
    // A negative identifier and queues of different lengths are included. The comparison below
    // goes by position, so the order of the shared vaults has to survive too.
    const SharedVaultQueues queues = {
        {12, queueOf({SecureCodeCodeEditionEvent("1", "5678", kDate)})},
        {-7, queueOf({FolderCreationEvent("2", "Team", "0_0"), SecureCodeCreationEvent("3", "Key", "4321", "2", {})})},
    };
    const SharedVaultQueues back = sharedVaultQueuesFromJson(sharedVaultQueuesToJson(queues));
    ASSERT_EQ(back.size(), 2u);
    for (std::size_t i = 0; i < queues.size(); ++i) {
        EXPECT_EQ(back[i].first, queues[i].first);
        EXPECT_EQ(back[i].second.events(), queues[i].second.events());
        EXPECT_EQ(back[i].second.ids(), queues[i].second.ids());
    }
    EXPECT_TRUE(sharedVaultQueuesFromJson(sharedVaultQueuesToJson({})).empty());

    // An entry that does not read is left out; the others are kept.
    const SharedVaultQueues partly = sharedVaultQueuesFromJson(
        R"([{"sharedVaultId":"twelve","events":[]},{"events":[]},)"
        R"({"sharedVaultId":5,"events":[{"elId":"3","name":"Bank","parentID":"0_0","T":"createFolder"}]}])");
    // Of the three entries the first has an identifier that is not a number and the second has
    // none, which leaves the one for shared vault 5.
    ASSERT_EQ(partly.size(), 1u);
    EXPECT_EQ(partly[0].first, 5);
    EXPECT_EQ(partly[0].second.events(), std::vector<TessalyEvent>{FolderCreationEvent("3", "Bank", "0_0")});
    // Leniency stops at single entries: a text that is not an array at all still throws.
    EXPECT_ANY_THROW(sharedVaultQueuesFromJson("{}"));
}

// The text at rest as the queue's tree written by boost: each event with its identity last.
std::string treeText(const UnsentEvents& queue)
{
    boost::json::array items;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        boost::json::object item = queue.events()[i].toJsonSafe();
        // A boost object keeps its keys in insertion order, so a key added now is written after
        // the event's own.
        item["unsentEventId"] = queue.ids()[i];
        items.push_back(std::move(item));
    }
    return boost::json::serialize(items);
}

// Written without a tree of the queue, the text keeps the bytes it had: escapes, real numbers in
// boost's forms, events of kinds this version does not know, an empty one.
TEST(UnsentEvents, TextAtRestIsTheTreeWrittenByBoost)
{
    // Inside the raw literals the backslashes are JSON escapes, not C++ ones. Only the first event
    // brings an identity; the others get fresh ones on reading, which is why treeText takes them
    // from the queue and not from this text.
    const UnsentEvents queue = UnsentEvents::fromJson(
        R"([{"elId":"1_\"q\"","name":"tab\there \\ \u0001","parentID":"0_0","T":"createFolder","unsentEventId":"a"},)"
        R"({"elId":"1_4","name":"","url":"","login":"","pwd":"","note":"","parentID":"0_0","date":"1970-01-01T00:00:00.000Z",)"
        R"("accountData":[{"n":60.0,"e":1e-9,"u":18446744073709551615}],"T":"createConnectorAccount"},)"
        R"({"T":"notAKind","deep":{"x":[1,{"y":2.25}]}},{}])");
    // The unknown kind and the empty object each count as an event, so nothing is dropped on
    // reading.
    ASSERT_EQ(queue.size(), 4u);
    EXPECT_EQ(queue.toJson(), treeText(queue));
    EXPECT_EQ(UnsentEvents().toJson(), "[]");
    // 60.0 has to stay a real number: as an integer it would be written 60, while boost writes the
    // double as 6E1.
    EXPECT_NE(queue.toJson().find(R"("n":6E1)"), std::string::npos) << queue.toJson();
}

// After an import the queue holds as many events as rows: its text is the one large block.
TEST(UnsentEvents, TextOfALongQueueIsWrittenInOneBlockOfItsSize)
{
    UnsentEvents queue;
    for (int i = 0; i < 20'000; ++i) {
        queue.add(InternetAccountCreationEvent(std::to_string(i), "Account " + std::to_string(i),
                                               {"https://example.com/" + std::to_string(i)}, "login", "password",
                                               "a note", std::nullopt, "0_0", kDate));
    }
    // Counting starts once the queue is built, so the peak is that of writing the text alone.
    const testing::AllocationCount count;
    const std::string text = queue.toJson();
    // The text itself is part of the peak, which leaves 16 KiB for everything else. A string that
    // grew by reallocation would hold its old and new blocks together and exceed this, as would a
    // tree of the events.
    EXPECT_LT(count.peakBytes(), text.size() + 16 * 1024) << "the text is " << text.size() << " bytes";
}

TEST(UnsentEvents, ADocumentHoldsTheEventsUpToTheOneItsWriterMarked)
{
    UnsentEvents queue = queueOf({FolderCreationEvent("1", "A", "0_0"), FolderCreationEvent("2", "B", "0_0"),
                                  FolderCreationEvent("3", "C", "0_0")});
    // Starts with another writer's mark and none for "me", so nothing of this queue is held yet.
    boost::json::object document{{"lastUploadedEvents", {{"other device", "x"}}}, {"folderList", boost::json::array()}};
    EXPECT_EQ(queue.heldBy(document, "me"), 0u);

    // Marks the first two of the three events as uploaded. heldBy answers with a count from the
    // head, here 2, which is what forgetFirst takes.
    queue.markUpload(document, "me", 2);
    EXPECT_EQ(queue.heldBy(document, "me"), 2u);
    // Other writers' marks stay; they say nothing of this writer's events.
    EXPECT_EQ(std::string(document.at("lastUploadedEvents").at("other device").as_string()), "x");
    EXPECT_EQ(queue.heldBy(document, "other device"), 0u);
    // An upload of nothing marks nothing.
    queue.markUpload(document, "me", 0);
    EXPECT_EQ(queue.heldBy(document, "me"), 2u);

    // Once forgotten, the marked events are no longer looked for: the same document holds none
    // of what is queued now.
    queue.forgetFirst(2);
    EXPECT_EQ(queue.heldBy(document, "me"), 0u);

    // Marks that are null, of the wrong type or absent read as "holds nothing" and do not throw.
    // The events then stay queued.
    for (const char* marks : {R"({"lastUploadedEvents":null})", R"({"lastUploadedEvents":{"me":5}})",
                              R"({"lastUploadedEvents":"me"})", "{}"}) {
        SCOPED_TRACE(marks);
        EXPECT_EQ(queue.heldBy(boost::json::parse(marks).as_object(), "me"), 0u);
    }
}

// Memory that runs out at any block a change asks for leaves the queue as it was: each event keeps
// its identity beside it, and none of several is added alone. A change that ends is made whole.
TEST(UnsentEvents, AChangeThatRunsOutOfMemoryLeavesTheQueueAsItWas)
{
    // The starting queue has an applied count and a pending renumbering from "3" to "7", so a
    // change has more to keep consistent than the two lists.
    UnsentEvents start = queueOf({FolderCreationEvent("3", "Bank", "0_0"), SecureCodeCreationEvent("4", "Door", "1234", "3", "note")});
    start.applied = 1;
    // Shown before a renumbering: what is added next follows it.
    start.renumberUnshown({{"3", "7"}});
    // The second event names folder "3", so adding it also exercises the rewriting to "7".
    const std::vector<TessalyEvent> more{FolderCreationEvent("5", "Home", "3"), FolderEditionEvent("3", "Bank 2", kDate)};
    const UnsentEvents earlier = queueOf(more);
    // The counter and the map lie outside the queue, but renumberFrom writes to both. They have to
    // stay untouched with it when memory runs out, or numbers would be used up for nothing.
    std::int64_t counter = 0;
    RemappedIds renumbering;
    // The changes capture the counter and the map by reference, so both are reset before each
    // attempt. In "renumber", starting at position 1 leaves folder "3" alone and gives the code
    // "4" the number 11, the one after 10.
    const struct {
        const char* name;
        std::function<void(UnsentEvents&)> change;
    } changes[] = {
        {"add", [&](UnsentEvents& queue) { queue.add(more[1]); }},
        {"add several", [&](UnsentEvents& queue) { queue.add(std::vector<TessalyEvent>(more)); }},
        {"prepend", [&](UnsentEvents& queue) { queue.prepend(earlier); }},
        {"renumber", [&](UnsentEvents& queue) { queue.renumberFrom(1, counter, renumbering); }},
        {"renumber what is shown", [&](UnsentEvents& queue) { queue.renumberUnshown({{"7", "8"}, {"5", "6"}}); }},
    };
    for (const auto& c : changes) {
        counter = 10;
        renumbering = {{"1", "2"}};
        // A run with no block refused gives the result that each completed attempt must equal.
        UnsentEvents whole = start;
        c.change(whole);
        const std::int64_t counterAfter = counter;
        const RemappedIds renumberingAfter = renumbering;
        bool reached = true;
        // Refuses the first block, then the second, and so on until a change no longer asks for
        // the nth. A change that needs three blocks is tried with n from 1 to 4, and the fourth
        // attempt ends undisturbed.
        for (std::size_t n = 1; reached; ++n) {
            counter = 10;
            renumbering = {{"1", "2"}};
            // Copied outside refusingBlock, so that the copy's own blocks are not among those
            // counted.
            UnsentEvents queue = start;
            bool failed = false;
            // Whether the block was reached and whether the change failed are kept apart: a change
            // may survive a refusal, and then it has to be complete like an undisturbed one.
            reached = testing::refusingBlock(n, [&] {
                try {
                    c.change(queue);
                } catch (const std::bad_alloc&) {
                    failed = true;
                }
            });
            // Checked for failed and completed attempts alike, before anything relies on events
            // and identities lying side by side.
            ASSERT_EQ(queue.ids().size(), queue.size()) << c.name << ", block " << n;
            if (failed) {
                EXPECT_EQ(queue, start) << c.name << ", block " << n;
                EXPECT_EQ(counter, 10) << c.name << ", block " << n;
                EXPECT_EQ(renumbering, (RemappedIds{{"1", "2"}})) << c.name << ", block " << n;
                continue;
            }
            // Only the events are compared with the reference run, since added ones get a new
            // identity in each run.
            EXPECT_EQ(queue.events(), whole.events()) << c.name << ", block " << n;
            EXPECT_EQ(queue.applied, whole.applied) << c.name << ", block " << n;
            EXPECT_EQ(counter, counterAfter) << c.name << ", block " << n;
            EXPECT_EQ(renumbering, renumberingAfter) << c.name << ", block " << n;
            // The events that were there keep their identities.
            const auto& ids = queue.ids();
            const auto& startIds = start.ids();
            // Looks for the old identities as one unbroken run at any position, because adding
            // puts new ones after them and prepending puts them before.
            EXPECT_NE(std::search(ids.begin(), ids.end(), startIds.begin(), startIds.end()), ids.end())
                << c.name << ", block " << n;
        }
    }
}

TEST(UnsentEvents, ForgettingTheHeadKeepsTheAppliedCountOfWhatStays)
{
    UnsentEvents queue = queueOf({FolderCreationEvent("1", "A", "0_0"), FolderCreationEvent("2", "B", "0_0"),
                                  FolderCreationEvent("3", "C", "0_0")});
    const std::string last = queue.ids()[2];
    queue.applied = 2;
    queue.forgetFirst(1);
    // One of the two applied events is gone, so one remains applied.
    EXPECT_EQ(queue.applied, 1u);
    // Asking for more than the two events left empties the queue, and the applied count stops at
    // zero instead of wrapping round.
    queue.forgetFirst(5);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.applied, 0u);

    UnsentEvents restored = queueOf({FolderCreationEvent("7", "Kept", "0_0")});
    UnsentEvents current = queueOf({FolderCreationEvent("8", "New", "0_0")});
    // Copied before the move, since the moved-from queue can no longer be asked. The prepended
    // event comes first and both keep their identities.
    const std::vector<std::string> ids{restored.ids()[0], current.ids()[0]};
    current.prepend(std::move(restored));
    EXPECT_EQ(current.ids(), ids);
    EXPECT_EQ(current.events()[0], TessalyEvent(FolderCreationEvent("7", "Kept", "0_0")));
}

TEST(UnsentEvents, TakingBackEventsKeepsTheOthersInOrderAndSaysHowManyTheContentHeld)
{
    struct Case {
        const char* name;
        std::vector<std::size_t> takenBack;
        std::size_t applied;
        std::vector<std::string> left;
        std::size_t heldTakenBack;
        std::size_t appliedAfter;
    };
    // The returned number counts the events taken back that lay within the applied head, and
    // applied falls by as much. In "applied and not", positions 0 and 2 go while one event is
    // applied: only position 0 is below 1, so the result is 1 and applied becomes 0.
    const Case cases[] = {
        {"the last, not applied", {3}, 2, {"A", "B", "C"}, 0, 2},
        {"in the middle, applied", {1}, 2, {"A", "C", "D"}, 1, 1},
        {"applied and not", {0, 2}, 1, {"B", "D"}, 1, 0},
        {"none", {}, 4, {"A", "B", "C", "D"}, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnsentEvents queue = queueOf({FolderCreationEvent("1", "A", "0_0"), FolderCreationEvent("2", "B", "0_0"),
                                      FolderCreationEvent("3", "C", "0_0"), FolderCreationEvent("4", "D", "0_0")});
        queue.applied = c.applied;
        // Positions are turned into identities before the call, because takeBack goes by identity
        // and positions shift as events leave.
        std::vector<std::string> ids;
        for (const std::size_t i : c.takenBack) ids.push_back(queue.ids()[i]);
        std::vector<std::string> leftIds;
        for (std::size_t i = 0; i < queue.size(); ++i) {
            if (std::find(c.takenBack.begin(), c.takenBack.end(), i) == c.takenBack.end()) {
                leftIds.push_back(queue.ids()[i]);
            }
        }
        EXPECT_EQ(queue.takeBack(ids), c.heldTakenBack);
        std::vector<std::string> left;
        for (const TessalyEvent& event : queue.events()) left.push_back(event.as<FolderCreationEvent>().name());
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(queue.ids(), leftIds);
        EXPECT_EQ(queue.applied, c.appliedAfter);
    }
}

TEST(UnsentEvents, RenumberedCreationsAreFollowedByEveryEventNamingThem)
{
    // Folder "2" is edited and used as a target but not created in this queue, so it must keep its
    // number. The "12" of the last event names a shared vault and stays too, although an account
    // is given 12 later.
    UnsentEvents queue = queueOf({
        FolderCreationEvent("5", "Mine", "0_0"),
        InternetAccountCreationEvent("6", "Mail", {}, "me", "pw", std::nullopt, std::nullopt, "5", kDate),
        InternetAccountNameEditionEvent("6", "Mail 2", kDate),
        InternetAccountMoveEvent("6", "2", kDate),
        FolderEditionEvent("2", "Someone else's", kDate),
        InternetAccountRestoreFromTrashEvent("6", "5"),
        SharedVaultMoveToFolder("12", "5"),
    });
    std::int64_t counter = 9;
    RemappedIds renumbering;
    // From position 1 the only creation is account "6", which takes the number after the counter:
    // 9 becomes 10. Its parent "5" is created before that position and keeps its number for now.
    queue.renumberFrom(1, counter, renumbering);
    EXPECT_EQ(counter, 10);
    EXPECT_EQ(renumbering, (RemappedIds{{"6", "10"}}));
    // The event before `from` is left as it is.
    EXPECT_EQ(queue.events()[0], TessalyEvent(FolderCreationEvent("5", "Mine", "0_0")));

    // Now both creations are covered and numbered in queue order: folder "5" becomes 11 and
    // account "10" becomes 12. The account's parent and the later events follow.
    queue.renumberFrom(0, counter, renumbering);
    EXPECT_EQ(counter, 12);
    const std::vector<TessalyEvent> expected{
        FolderCreationEvent("11", "Mine", "0_0"),
        InternetAccountCreationEvent("12", "Mail", {}, "me", "pw", std::nullopt, std::nullopt, "11", kDate),
        InternetAccountNameEditionEvent("12", "Mail 2", kDate),
        InternetAccountMoveEvent("12", "2", kDate),
        FolderEditionEvent("2", "Someone else's", kDate),
        InternetAccountRestoreFromTrashEvent("12", "11"),
        SharedVaultMoveToFolder("12", "11"),
    };
    EXPECT_EQ(queue.events(), expected);
    // The highest number among the creations, 11 and 12.
    EXPECT_EQ(queue.highestCreatedIndex(), 12);
}

TEST(UnsentEvents, EventsQueuedBeforeTheRenumberedContentIsShownFollowIt)
{
    UnsentEvents queue = queueOf({FolderCreationEvent("5", "Mine", "0_0")});
    std::int64_t counter = 9;
    RemappedIds renumbering;
    queue.renumberFrom(0, counter, renumbering);
    // Tells the queue that the screens still use the old numbers: from here on an added event
    // naming "5" is stored with "10".
    queue.renumberUnshown(renumbering);
    // The screens still show folder "5": an edit of it is the new folder's.
    queue.add(FolderEditionEvent("5", "Renamed", kDate));
    EXPECT_EQ(queue.events().back(), TessalyEvent(FolderEditionEvent("10", "Renamed", kDate)));

    // A second renumbering before anything was shown: "5" then "10" both lead to the newest number.
    RemappedIds again;
    counter = 20;
    // The creation now bears "10" and becomes "21". The pending pairs are chained, so "5" leads
    // through "10" to "21", and "10" leads there directly.
    queue.renumberFrom(0, counter, again);
    queue.renumberUnshown(again);
    queue.add(FolderEditionEvent("5", "Shown before both", kDate));
    queue.add(FolderEditionEvent("10", "Shown after the first", kDate));
    EXPECT_EQ(queue.events()[2], TessalyEvent(FolderEditionEvent("21", "Shown before both", kDate)));
    EXPECT_EQ(queue.events()[3], TessalyEvent(FolderEditionEvent("21", "Shown after the first", kDate)));

    // Shown: "5" is whatever the server's content calls "5" again.
    queue.shown();
    // With the pairs dropped, "5" is stored as given. Rewriting it still would turn an edit of
    // someone else's folder into one of folder "21".
    queue.add(FolderEditionEvent("5", "Theirs", kDate));
    EXPECT_EQ(queue.events().back(), TessalyEvent(FolderEditionEvent("5", "Theirs", kDate)));
}

TEST(UnsentEvents, ASharedVaultElementIsRenumberedByItsInnerIdentifier)
{
    // Only the part after the slash is looked up. "sv3/4" matches "4" and becomes a plain "9",
    // without its prefix.
    const RemappedIds renumbering{{"4", "9"}};
    EXPECT_EQ(withRenumberedIds(FolderEditionEvent("sv3/4", "X", kDate), renumbering),
              TessalyEvent(FolderEditionEvent("9", "X", kDate)));
    // The inner "5" is not in the map, so the event comes back unchanged, prefix included.
    const TessalyEvent untouched = FolderEditionEvent("sv3/5", "X", kDate);
    EXPECT_EQ(withRenumberedIds(untouched, renumbering), untouched);
}

}  // namespace
}  // namespace tessaly
