// Which queued events a received event removes before the queue goes up.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/events/folder_events.h"
#include "model/events/internet_account_events.h"
#include "model/events/secure_code_events.h"
#include "vaults/perso/event_log_exchange.h"

namespace tessaly {
namespace {

// All times fall on one fixed local day, so cases differ by hour and minute alone: at(10, 5) is
// five minutes after at(10, 0).
DateTime at(int hour, int minute)
{
    return DateTime::local(2024, 3, 5, hour, minute);
}

TessalyEvent nameEdit(const std::string& elId, const std::string& name, DateTime date)
{
    return InternetAccountNameEditionEvent(elId, name, date);
}

// Another queued event, which nothing here removes.
TessalyEvent bystander()
{
    return FolderCreationEvent("1_9", "Unrelated", "0_0");
}

// One row of the table: a queued event meets a received one, and queuedEventStays tells whether
// the queued one survives both passes.
struct ConflictCase {
    const char* name;
    TessalyEvent queued;
    TessalyEvent received;
    bool queuedEventStays;
};

TEST(SyncConflicts, ANewerRemoteEditOfTheSameKindAndElementSupersedesTheQueuedOne)
{
    // The rows around 10:05 fix the comparison as strict: a queued name edit of 10:00 goes, while
    // one of 10:05 or 10:10 stays. A password edit stays even when it is older than the received
    // one.
    const ConflictCase cases[] = {
        {"older name edit", nameEdit("1_5", "Local", at(10, 0)), nameEdit("1_5", "Remote", at(10, 5)), false},
        {"name edit of the same time", nameEdit("1_5", "Local", at(10, 5)), nameEdit("1_5", "Remote", at(10, 5)),
         true},
        {"newer name edit", nameEdit("1_5", "Local", at(10, 10)), nameEdit("1_5", "Remote", at(10, 5)), true},
        {"another element", nameEdit("1_6", "Local", at(10, 0)), nameEdit("1_5", "Remote", at(10, 5)), true},
        {"another kind of the same element", InternetAccountLoginEditionEvent("1_5", "me", at(10, 0)),
         nameEdit("1_5", "Remote", at(10, 5)), true},
        {"older password edit", InternetAccountPasswordEditionEvent("1_5", "local pw", at(10, 0)),
         InternetAccountPasswordEditionEvent("1_5", "remote pw", at(10, 5)), true},
        {"older folder move", FolderMoveEvent("1_2", "0_0", at(10, 0)), FolderMoveEvent("1_2", "1_3", at(10, 5)),
         false},
        {"older secure code edit", SecureCodeNameEditionEvent("1_7", "Local", at(10, 0)),
         SecureCodeNameEditionEvent("1_7", "Remote", at(10, 5)), false},
        {"a creation does not supersede", FolderCreationEvent("1_2", "Local", "0_0"),
         FolderCreationEvent("1_3", "Remote", "0_0"), true},
    };
    for (const ConflictCase& c : cases) {
        // The queue is rebuilt for each row because both calls below change it in place.
        std::vector<TessalyEvent> queue = {bystander(), c.queued};
        // Both passes run on the same queue, so a row states their combined effect. The two events
        // of a row always differ in some value, which leaves the removals expected here to the
        // first pass.
        _resolveEditionConflicts(queue, c.received);
        _dropLocalDuplicatedEvents(queue, c.received);
        EXPECT_EQ(queue.size(), c.queuedEventStays ? 2u : 1u) << c.name;
        // The size alone would also fit a queue that lost the wrong event; the bystander at the
        // front shows which one went.
        EXPECT_EQ(queue.front(), bystander()) << c.name;
    }
}

TEST(SyncConflicts, EveryQueuedCopyOfAReceivedEventIsDropped)
{
    const TessalyEvent received = FolderCreationEvent("1_2", "Bank", "0_0");
    // The copies stand on both sides of the bystander, so a pass that stopped at its first match
    // would leave the last one behind.
    std::vector<TessalyEvent> queue = {received, bystander(), received};
    _dropLocalDuplicatedEvents(queue, received);
    EXPECT_THAT(queue, ::testing::ElementsAre(bystander()));

    // Equal but for the date's time zone flag: not the same event.
    const DateTime local = at(10, 0);
    queue = {nameEdit("1_5", "Name", local)};
    // toUtc keeps the instant and changes its representation, so a comparison by instant alone
    // would empty the queue.
    _dropLocalDuplicatedEvents(queue, nameEdit("1_5", "Name", local.toUtc()));
    EXPECT_EQ(queue.size(), 1u);
}

}  // namespace
}  // namespace tessaly
