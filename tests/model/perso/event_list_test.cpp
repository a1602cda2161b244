// The event list against an ordered map fed the same operations.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/events/folder_events.h"
#include "model/perso/event_list.h"

namespace tessaly {
namespace {

// The tag goes into the element id, so events made with different tags differ and a test can tell
// which of two events under one index was kept.
TessalyEvent folder(int tag)
{
    return FolderCreationEvent("1_" + std::to_string(tag), "Folder", "0_0");
}

using Reference = std::map<std::int64_t, TessalyEvent>;

void expectSame(const EventList& list, const Reference& reference)
{
    // A fatal check, because with fewer events in the reference the loop below would step past its
    // end. It leaves this function only; the calling test goes on.
    ASSERT_EQ(list.size(), reference.size());
    auto expected = reference.begin();
    for (const auto& [index, event] : list) {
        EXPECT_EQ(index, expected->first);
        EXPECT_EQ(event, expected->second) << "under " << index;
        ++expected;
    }
}

TEST(EventList, FollowsAnOrderedMapThroughRandomChanges)
{
    for (unsigned seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        // A fixed seed makes a failing run repeatable. The indices go from -4 to 19; the cast to a
        // signed type comes before the subtraction, since 0 less 4 in an unsigned type would wrap
        // round to a huge value.
        std::mt19937 random(seed);
        // Few indices, so that replacements, middle insertions and misses are common.
        const auto anyIndex = [&] { return static_cast<std::int64_t>(random() % 24) - 4; };
        EventList list;
        Reference reference;
        int tag = 0;
        for (int step = 0; step < 120; ++step) {
            const std::int64_t index = anyIndex();
            switch (random() % 5) {
            case 0: {
                // The tag is raised in this call and reused in the next, so both containers get an
                // equal event.
                const auto [position, added] = list.insert_or_assign(index, folder(++tag));
                const bool expectedAdded = reference.insert_or_assign(index, folder(tag)).second;
                EXPECT_EQ(added, expectedAdded);
                EXPECT_EQ(position->first, index);
                break;
            }
            case 1: {
                // An index already present keeps its old event and added is false; position then
                // points to that old event, which the reference has kept too.
                const auto [position, added] = list.emplace(index, folder(++tag));
                EXPECT_EQ(added, reference.emplace(index, folder(tag)).second);
                EXPECT_EQ(position->second, reference.at(index));
                break;
            }
            case 2:
                EXPECT_EQ(list.erase(index), reference.erase(index));
                break;
            case 3: {
                // A batch in any order, indices repeated: the last given of each index stays.
                std::vector<EventList::value_type> batch;
                for (int i = static_cast<int>(random() % 6); i > 0; --i) {
                    const std::int64_t batchIndex = anyIndex();
                    batch.emplace_back(batchIndex, folder(++tag));
                    reference.insert_or_assign(batchIndex, folder(tag));
                }
                list.insertOrAssignAll(std::move(batch));
                break;
            }
            // Looks an index up without changing anything: a missing one must throw from at() and
            // give end() from find().
            default:
                EXPECT_EQ(list.contains(index), reference.contains(index));
                if (reference.contains(index)) {
                    EXPECT_EQ(list.at(index), reference.at(index));
                    EXPECT_EQ(list.find(index)->first, index);
                } else {
                    EXPECT_THROW(list.at(index), std::out_of_range);
                    EXPECT_TRUE(list.find(index) == list.end());
                }
            }
            expectSame(list, reference);
        }
    }
}

TEST(EventList, ListsBuiltAlikeAreEqualAndTheFirstOfAnIndexStays)
{
    const EventList list = {{5, folder(1)}, {2, folder(2)}, {5, folder(3)}};
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.at(5), folder(1));
    EXPECT_EQ(list.begin()->first, 2);
    EXPECT_EQ(list.rbegin()->first, 5);

    EventList same;
    // The last event given for 5 wins here, tag 1 over tag 9, while the initializer list above
    // keeps the first, tag 1 over tag 3, so both lists end up equal.
    same.insertOrAssignAll({{5, folder(9)}, {2, folder(2)}, {5, folder(1)}});
    EXPECT_TRUE(same == list);
    same.insert_or_assign(2, folder(4));
    EXPECT_FALSE(same == list);

    EventList trimmed = list;
    trimmed.erase(trimmed.find(5), trimmed.end());
    EXPECT_EQ(trimmed.size(), 1u);
    EXPECT_EQ(trimmed.rbegin()->first, 2);
}

// The later list is taken whole or not at all, and only if its lowest index is greater than the
// last one here. Onto 1 and 4, a list from 5 fits, while one from 4 repeats an index and one from
// 2 would have to be merged in between.
TEST(EventList, AppendsOnlyAListWhollyAboveIt)
{
    struct Case {
        const char* name;
        std::vector<std::int64_t> here;
        std::vector<std::int64_t> later;
        bool appended;
    };
    const std::vector<Case> cases = {
        {"both empty", {}, {}, true},
        {"onto an empty list", {}, {-3, 7}, true},
        {"an empty list", {1, 4}, {}, true},
        {"above the last", {1, 4}, {5, 9}, true},
        {"starting at the last", {1, 4}, {4, 9}, false},
        {"below the last", {1, 4}, {2, 9}, false},
        {"below the first", {1, 4}, {-1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventList list;
        EventList later;
        Reference expected;
        int tag = 0;
        for (const std::int64_t index : c.here) {
            list.emplace(index, folder(++tag));
            expected.emplace(index, folder(tag));
        }
        for (const std::int64_t index : c.later) {
            later.emplace(index, folder(++tag));
            // Refused entries stay out of the expected map, so the list must come out unchanged.
            if (c.appended) expected.emplace(index, folder(tag));
        }
        // Measured before the list is offered, because its size can't be relied on once it has
        // been taken. std::move alone moves nothing, so after a refusal the list can still be
        // read.
        const std::size_t laterSize = later.size();
        EXPECT_EQ(list.appendAll(std::move(later)), c.appended);
        expectSame(list, expected);
        // A list that was not taken is left whole.
        if (!c.appended) {
            EXPECT_EQ(later.size(), laterSize);
        }
    }
}

}  // namespace
}  // namespace tessaly
