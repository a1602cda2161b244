// The steps of a log exchange that do not wait for the server, fed with made-up replies.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base64.h"
#include "model/events/folder_events.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "core/json_read.h"
#include "host/channel_value.h"
#include "platform/api/personal/tessaly_api.h"
#include "platform/async/parallel_for.h"
#include "platform/http/native_proxied_http_request.h"
#include "support/allocation_count.h"
#include "support/run_task.h"
#include "vaults/perso/event_log_exchange.h"
#include "vaults/perso/remote_events.h"

namespace tessaly {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using testing::runTask;
using namespace std::chrono_literals;

class EventLogExchange : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TessalyCryptographyV2::init(); }
};

TessalyEvent folder(const std::string& elId)
{
    return FolderCreationEvent(elId, "Folder " + elId, "0_0");
}

GuardedBytes keyOf(std::uint8_t fill)
{
    return guardedSecretKey(base64Encode(Bytes(32, fill)));
}

std::vector<std::int64_t> indicesOf(const EventList& events)
{
    std::vector<std::int64_t> indices;
    for (const auto& [index, event] : events) indices.push_back(index);
    return indices;
}

TEST_F(EventLogExchange, ReceivedEventsTakeTheirIndicesAndUnreadableOnesAreSkipped)
{
    const GuardedBytes key = keyOf(1);
    const GuardedBytes otherKey = keyOf(2);
    EventList eventList = {{0, folder("1_0")}};
    // A queued copy of a received event came from an exchange whose reply was lost.
    std::vector<TessalyEvent> eventQueue = {folder("1_3"), folder("1_9")};
    const std::vector<ServerEventResponse> received = {
        {3, encryptEvent(folder("1_3"), key)},
        {4, encryptEvent(folder("1_4"), otherKey)},
        {5, "formatK002-not-an-event"},
        {6, TessalyCryptographyV2::encryptWithSecretKey("[\"not an object\"]", key)},
        {0, encryptEvent(folder("1_7"), key)},
    };

    const std::vector<std::int64_t> unreadable = mergeRemoteEvents(eventList, eventQueue, received, key);
    EXPECT_THAT(unreadable, ElementsAre(4, 5, 6));
    EXPECT_THAT(indicesOf(eventList), ElementsAre(0, 3));
    EXPECT_EQ(eventList.at(0), folder("1_7"));
    EXPECT_EQ(eventList.at(3), folder("1_3"));
    EXPECT_THAT(eventQueue, ElementsAre(folder("1_9")));
}

EventUploadText emptyFrame()
{
    return EventUploadText("update-perso-vault-events", boost::json::object());
}

// The upload's lists read back: each item's identifier and event.
struct ReadUpload {
    std::vector<std::pair<std::int64_t, std::optional<TessalyEvent>>> queue;
    std::vector<std::pair<std::int64_t, std::optional<TessalyEvent>>> missing;
};

ReadUpload readUpload(EventUploadText text, const GuardedBytes& key)
{
    const boost::json::object body = json::parseObject(std::move(text).take());
    ReadUpload read;
    for (const auto& item : body.at("encryptedEventsQueue").as_array()) {
        read.queue.emplace_back(item.at("tempId").as_int64(),
                                readRemoteEvent(item.at("encryptedData").as_string(), key));
    }
    for (const auto& item : body.at("encryptedMissingEvents").as_array()) {
        read.missing.emplace_back(item.at("eventIndex").as_int64(),
                                  readRemoteEvent(item.at("encryptedData").as_string(), key));
    }
    return read;
}

TEST_F(EventLogExchange, TheUploadHoldsTheQueueByPositionAndOnlyTheMissingEventsTheLogHolds)
{
    const GuardedBytes key = keyOf(1);
    const EventList eventList = {{0, folder("1_0")}, {2, folder("1_2")}};
    const std::vector<TessalyEvent> eventQueue = {folder("1_5"), folder("1_6")};

    EventUpload upload = buildEventUpload(eventList, eventQueue, {2, 1, 0}, key, emptyFrame());
    EXPECT_EQ(upload.sent, eventQueue);
    EXPECT_FALSE(upload.empty());
    const ReadUpload read = readUpload(std::move(upload.text), key);
    EXPECT_THAT(read.queue, ElementsAre(Pair(0, eventQueue[0]), Pair(1, eventQueue[1])));
    EXPECT_THAT(read.missing, ElementsAre(Pair(2, folder("1_2")), Pair(0, folder("1_0"))));

    EXPECT_TRUE(buildEventUpload(eventList, {}, {7}, key, emptyFrame()).empty());
}

// An import uploads as many events as rows at once, each a few hundred bytes sealed: the upload is
// held once, as the request's text, not also as sealed texts or JSON values beside it, nor in a
// buffer grown to twice the text.
TEST_F(EventLogExchange, ALargeUploadIsHeldOnceAsTheRequestText)
{
    const GuardedBytes key = keyOf(1);
    std::vector<TessalyEvent> eventQueue;
    // As in an import: short events first (its folders), then longer ones (its accounts).
    for (int i = 0; i < 30000; ++i) {
        const std::string id = "1_" + std::to_string(i);
        eventQueue.push_back(i < 3000 ? folder(id) : FolderCreationEvent(id, std::string(300, 'n'), "0_0"));
    }
    const EventList eventList = {{0, folder("1_0")}, {2, folder("1_2")}};
    const TessalyApi api("7.5.0", "https://api.example");

    std::size_t sentBytes = 0;
    std::size_t peakWhenSent = 0;
    std::optional<testing::AllocationCount> count;
    NativeProxiedHttpRequest::setNativeRequestChannel(
        [&](NativeHttpRequest request) -> QCoro::Task<std::optional<ChannelMap>> {
            peakWhenSent = count->peakBytes();
            sentBytes = request.data ? request.data->size() : 0;
            ChannelMap reply;
            reply.set("success", true);
            reply.set("responseStatusCode", 200);
            reply.set("responseContent", std::string(R"({"insertedEventIdsMap":{}})"));
            co_return reply;
        });
    count.emplace();
    EventUpload upload =
        buildEventUpload(eventList, eventQueue, {1, 2}, key, api.startPersoVaultEventsUpload("v", "code", 1));
    runTask(api.updatePersoVaultEvents(std::move(upload.text)));
    count.reset();
    NativeProxiedHttpRequest::setNativeRequestChannel({});

    ASSERT_GT(sentBytes, 30000u * 200);
    // Once, and the part written before the longer events came while it moved to a larger buffer.
    EXPECT_LT(peakWhenSent, sentBytes * 7 / 4) << "sent " << sentBytes;
}

// Sealing is most of an upload's work: the helper threads seal too, and the sealed texts still
// come in order, across batches.
TEST_F(EventLogExchange, EventsAreSealedOnSeveralThreadsAndHandedOverInOrder)
{
    if (usableProcessorCount() < 2) GTEST_SKIP() << "a single processor";
    startParallelHelpers();
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable helping;
    bool helped = false;
    bool waited = false;
    constexpr std::size_t n = 10000;
    std::vector<std::size_t> handed;
    sealInOrder(
        n,
        [&](std::size_t item) {
            std::unique_lock lock(mutex);
            if (std::this_thread::get_id() != caller) {
                helped = true;
                helping.notify_all();
            } else if (!waited) {
                // This thread waits once until another one seals something: one does, when it helps.
                waited = true;
                helping.wait_for(lock, 10s, [&] { return helped; });
            }
            return "sealed " + std::to_string(item);
        },
        [&](std::size_t item, const std::string& sealed) {
            EXPECT_EQ(sealed, "sealed " + std::to_string(item));
            handed.push_back(item);
        });
    EXPECT_TRUE(helped);
    ASSERT_EQ(handed.size(), n);
    for (std::size_t item = 0; item < n; ++item) ASSERT_EQ(handed[item], item);
}

TEST_F(EventLogExchange, AnInsertionIsCompleteOnlyWithAnIndexForEverySentEventAndNothingElse)
{
    struct Case {
        InsertedEventIndices inserted;
        std::size_t sent;
        bool complete;
    };
    const Case cases[] = {
        {{}, 0, true},
        {{{0, 8}, {1, 9}}, 2, true},
        {{{0, 8}}, 2, false},
        {{{1, 8}}, 1, false},
        {{{0, 8}, {1, 9}}, 1, false},
        {{}, 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(insertionIsComplete(c.inserted, c.sent), c.complete) << c.sent << " sent, " << c.inserted.size();
    }
}

TEST_F(EventLogExchange, InsertedEventsMoveFromTheQueueToTheirIndices)
{
    EventList eventList = {{0, folder("1_0")}};
    const std::vector<TessalyEvent> sent = {folder("1_1"), folder("1_2")};
    // Queued while the reply was awaited: stays for the next exchange.
    std::vector<TessalyEvent> eventQueue = {folder("1_1"), folder("1_2"), folder("1_3")};

    applyInsertedIndices(eventList, eventQueue, sent, {{0, 4}, {1, 5}});
    EXPECT_THAT(indicesOf(eventList), ElementsAre(0, 4, 5));
    EXPECT_EQ(eventList.at(4), folder("1_1"));
    EXPECT_EQ(eventList.at(5), folder("1_2"));
    EXPECT_THAT(eventQueue, ElementsAre(folder("1_3")));
}

// A queued event that counts what it costs to take events off a queue: each comparison and
// each move of one.
struct CountedEvent {
    int value = 0;
    static inline std::size_t work = 0;

    CountedEvent(int v) : value(v) {}
    CountedEvent(const CountedEvent&) = default;
    CountedEvent(CountedEvent&& other) noexcept : value(other.value) { ++work; }
    CountedEvent& operator=(const CountedEvent&) = default;
    CountedEvent& operator=(CountedEvent&& other) noexcept
    {
        value = other.value;
        ++work;
        return *this;
    }
    friend bool operator==(const CountedEvent& a, const CountedEvent& b)
    {
        ++work;
        return a.value == b.value;
    }
};

std::vector<int> valuesOf(const std::vector<CountedEvent>& events)
{
    std::vector<int> values;
    for (const CountedEvent& event : events) values.push_back(event.value);
    return values;
}

TEST_F(EventLogExchange, SentEventsLeaveTheQueueInOrder)
{
    struct Case {
        std::vector<int> queue;
        std::vector<int> sent;
        std::vector<int> left;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, {1, 2}, {3, 4}},
        {{1, 2, 1, 2}, {1, 2}, {1, 2}},
        // Each sent event is looked for after the one taken before it.
        {{2, 1, 2}, {1, 2}, {2}},
        {{5, 1, 6, 2}, {1, 2}, {5, 6}},
        // From a sent event the queue does not hold (after the last taken) on, nothing is taken.
        {{1, 2, 3}, {1, 9, 3}, {2, 3}},
        {{1, 2}, {}, {1, 2}},
        {{}, {1}, {}},
    };
    for (const Case& c : cases) {
        std::vector<CountedEvent> queue(c.queue.begin(), c.queue.end());
        takeSentOffQueue(queue, std::vector<CountedEvent>(c.sent.begin(), c.sent.end()));
        EXPECT_EQ(valuesOf(queue), c.left)
            << ::testing::PrintToString(c.queue) << " less " << ::testing::PrintToString(c.sent);
    }
}

// An import sends its hundreds of thousands of events at once: taking them off the queue costs a
// few steps per event, not a move of the whole rest of the queue for each.
TEST_F(EventLogExchange, TakingAnImportOffTheQueueCostsStepsInProportionToIt)
{
    constexpr int n = 20000;
    std::vector<CountedEvent> queue;
    std::vector<CountedEvent> sent;
    for (int i = 0; i < n; ++i) {
        queue.emplace_back(i);
        sent.emplace_back(i);
    }
    // Queued while the reply was awaited.
    queue.emplace_back(-1);
    CountedEvent::work = 0;
    takeSentOffQueue(queue, sent);
    EXPECT_EQ(valuesOf(queue), std::vector<int>{-1});
    EXPECT_LE(CountedEvent::work, 4u * n);
}

TEST_F(EventLogExchange, MissingIndicesAreTheGapsBelowTheHighestOne)
{
    EXPECT_THAT(missingEventIndices({}), IsEmpty());
    EXPECT_EQ(lastKnownIndex({}), -1);
    const EventList gaps = {{0, folder("1_0")}, {2, folder("1_2")}, {5, folder("1_5")}};
    EXPECT_THAT(missingEventIndices(gaps), ElementsAre(1, 3, 4));
    EXPECT_EQ(lastKnownIndex(gaps), 5);
    EXPECT_THAT(missingEventIndices({{3, folder("1_3")}}), ElementsAre(0, 1, 2));
}

}  // namespace
}  // namespace tessaly
