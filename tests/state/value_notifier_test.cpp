/*
 * Pins down when listeners of a ValueNotifier run and how a Subscriber follows several notifiers
 * at once. Each test counts or records calls around setValue, which notifies synchronously, so the
 * expectations can follow directly. The cases cover equal values, listeners changed or throwing
 * during a notification, and either side being destroyed first.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "state/engine/subscriber.h"
#include "state/engine/value_notifier.h"
#include "support/recording_error_reporter.h"

namespace tessaly {
namespace {

TEST(ValueNotifier, ListenersRunInOrderOnlyOnARealChange)
{
    ValueNotifier<std::string> value("a");
    std::vector<std::string> calls;
    value.addListener([&] { calls.push_back("first " + value.value()); });
    value.addListener([&] { calls.push_back("second " + value.value()); });

    value.setValue("a");
    EXPECT_TRUE(calls.empty());
    value.setValue("b");
    EXPECT_EQ(calls, (std::vector<std::string>{"first b", "second b"}));
}

struct NoEquality {
    int n;
};

// Without an equality operator the notifier cannot tell that a value is the same, so it notifies.
// Shared pointers compare by address: a new object holding the same 1 is a change, while setting
// the same pointer again is not.
TEST(ValueNotifier, ValuesWithoutEqualityAndNewObjectsAlwaysNotify)
{
    ValueNotifier<NoEquality> plain(NoEquality{1});
    ValueNotifier<std::vector<NoEquality>> list({});
    ValueNotifier<std::shared_ptr<const int>> shared(std::make_shared<const int>(1));
    int calls = 0;
    plain.addListener([&] { ++calls; });
    list.addListener([&] { ++calls; });
    shared.addListener([&] { ++calls; });

    plain.setValue(NoEquality{1});
    list.setValue({});
    shared.setValue(std::make_shared<const int>(1));
    EXPECT_EQ(calls, 3);
    shared.setValue(shared.value());
    EXPECT_EQ(calls, 3);
}

TEST(ValueNotifier, ListenerChangesDuringANotificationTakeEffectNextTime)
{
    ValueNotifier<int> value(0);
    std::vector<std::string> calls;
    // Declared before the first listener, which captures it by reference, because the id is known
    // only once the second listener is added.
    ListenerId second = 0;
    value.addListener([&] {
        calls.push_back("first");
        value.removeListener(second);
        value.addListener([&] { calls.push_back("added"); });
    });
    second = value.addListener([&] { calls.push_back("second"); });

    value.setValue(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    // The first listener adds another one on this run too, but that one would be heard only at a
    // third change, hence a single "added".
    value.setValue(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(ValueNotifier, ThrowingListenerIsReportedAndTheOthersStillRun)
{
    testing::ScopedRecordingReporter reporter;
    ValueNotifier<int> value(0);
    bool secondCalled = false;
    value.addListener([] { throw std::runtime_error("listener broke"); });
    value.addListener([&] { secondCalled = true; });

    EXPECT_NO_THROW(value.setValue(1));
    EXPECT_TRUE(secondCalled);
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].message, "listener broke");
}

TEST(Subscriber, FollowsEachValueOnceUntilItEnds)
{
    ValueNotifier<int> a(0);
    int rebuilds = 0;
    {
        Subscriber screen([&] { ++rebuilds; });
        screen.listen(a);
        // Listening twice to the same notifier must still give one rebuild for each change.
        screen.listen(a);
        a.setValue(1);
        EXPECT_EQ(rebuilds, 1);
    }
    a.setValue(2);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_FALSE(a.hasListeners());
}

TEST(Subscriber, OutlivingTheValueIsHarmless)
{
    int rebuilds = 0;
    Subscriber screen([&] { ++rebuilds; });
    {
        ValueNotifier<int> shortLived(0);
        screen.listen(shortLived);
        shortLived.setValue(1);
    }
    ValueNotifier<int> other(0);
    screen.listen(other);
    other.setValue(1);
    EXPECT_EQ(rebuilds, 2);
    // The count still includes the destroyed notifier. Its entry must not keep `other` from being
    // followed, even if `other` happens to be placed at the same address.
    EXPECT_EQ(screen.size(), 2u);
    screen.clear();
    other.setValue(2);
    EXPECT_EQ(rebuilds, 2);
}

}  // namespace
}  // namespace tessaly
