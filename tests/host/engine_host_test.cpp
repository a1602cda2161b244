/*
 * Drives EngineHost from both ends: AppMethodChannel calls in on the GUI thread that runs the
 * test, while PluginMethodChannel, wrapped in NativeChannel, answers on the host's platform thread
 * through the host's function table. A call goes out as an encoded message, the handler answers
 * its MethodResult, and the encoded reply comes back to the GUI thread, where runTask or spinUntil
 * waits for it. State touched by both threads is atomic, guarded by a mutex, or read after a reply
 * or runAndWait has ordered the accesses. The last tests keep table, queue and messenger in use
 * after the host has been destroyed.
 */
#include "host/engine_host.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>

#include <QThread>
#include <gtest/gtest.h>

#include "host/app_method_channel.h"
#include "host/dispatcher_queue.h"
#include "host/platform_thread.h"
#include "host/plugin_method_channel.h"
#include "host/standard_method_codec.h"
#include "support/allocation_count.h"
#include "support/run_task.h"

namespace tessaly {
namespace {

using testing::runTask;
using testing::spinUntil;

// A native channel living on the platform thread for the test's duration.
class NativeChannel {
public:
    // api: the host's table as the plug-in sees it, the host's own by default.
    NativeChannel(EngineHost& host, const std::string& name, PluginMethodChannel::CallHandler handler = {},
                  const TessalyEngineHostApi* api = nullptr)
        : m_host(host)
    {
        // The channel is made and given its handler on the platform thread, where its calls will
        // arrive. The lambda may capture the constructor's parameters by reference because
        // runAndWait returns after it has run.
        host.platformThread().runAndWait([&] {
            m_channel = std::make_unique<PluginMethodChannel>(api ? api : host.api(), host.messenger(), name);
            if (handler) m_channel->setMethodCallHandler(std::move(handler));
        });
    }
    // The channel goes on the thread it was made on. This needs a running platform thread, so a
    // NativeChannel must be declared after its EngineHost and thereby destroyed before it.
    ~NativeChannel()
    {
        m_host.platformThread().runAndWait([this] { m_channel.reset(); });
    }

    // Calls the app from the platform thread and waits (running the GUI loop) for the reply.
    MethodReply invokeOnApp(const std::string& method, const ChannelValue& arguments, QThread** replyThread = nullptr)
    {
        // The reply is written on the platform thread and polled on this one, so both sides take
        // the mutex.
        std::mutex mutex;
        std::optional<MethodReply> reply;
        // The enqueued lambda and the reply callback refer to locals of this function. They stay
        // valid because the function does not return before the reply has been stored.
        m_host.platformThread().dispatcherQueue()->tryEnqueue([&] {
            m_channel->invokeMethod(method, arguments, [&](MethodReply answer) {
                std::lock_guard lock(mutex);
                // Stored before the reply under the same lock, so a caller that sees the reply
                // also sees the thread.
                if (replyThread) *replyThread = QThread::currentThread();
                reply = std::move(answer);
            });
        });
        // Blocking here instead of spinning would hang: the app's handler needs this thread's
        // event loop to produce the answer.
        spinUntil([&] {
            std::lock_guard lock(mutex);
            return reply.has_value();
        });
        std::lock_guard lock(mutex);
        return reply.value_or(MethodNotImplemented{});
    }

private:
    EngineHost& m_host;
    std::unique_ptr<PluginMethodChannel> m_channel;
};

// The handler echoes method and arguments, so the comparison covers the encoding in both
// directions. The thread pointer is written on the platform thread and read once the reply is in.
TEST(EngineHost, AppCallIsAnsweredOnThePlatformThread)
{
    EngineHost host;
    QThread* handlerThread = nullptr;
    NativeChannel native(host, "test", [&](const MethodCall& call, std::shared_ptr<MethodResult> result) {
        handlerThread = QThread::currentThread();
        result->success(ChannelMap{{"method", call.method}, {"arguments", call.arguments}});
    });

    AppMethodChannel channel(host, "test");
    const MethodReply reply = runTask(channel.invokeMethod("echo", ChannelMap{{"x", 1}}));

    EXPECT_EQ(reply, MethodReply(MethodSuccess{ChannelMap{{"method", "echo"}, {"arguments", ChannelMap{{"x", 1}}}}}));
    EXPECT_EQ(handlerThread, &host.platformThread());
}

// Bounds the memory of one 8 MiB call with an 8 MiB reply. Peak use must stay below 2.5 bodies (20
// MiB) and the total allocated below 3.5 bodies (28 MiB); the half body leaves room for small
// allocations, while one more full copy breaks the limit.
TEST(EngineHost, LargeCallsAndRepliesAreNotHeldTwiceOnTheirWay)
{
    constexpr std::size_t kBody = 8 << 20;
    EngineHost host;
    std::size_t received = 0;
    NativeChannel native(host, "test", [&](const MethodCall& call, std::shared_ptr<MethodResult> result) {
        received = call.arguments.get<std::string>().size();
        // A response as large as the call, with a key after it as the plug-in's replies have.
        ChannelMap reply;
        reply.set("responseContent", std::string(kBody, 'r'));
        reply.set("error", "");
        result->success(std::move(reply));
    });
    // Encoded before counting starts, so the request's own buffer is not in the total. It is moved
    // into send, since a copy would add a body.
    Bytes message = StandardMethodCodec::encodeMethodCall({"upload", std::string(kBody, 'b')});

    std::optional<Bytes> reply;
    std::size_t peak = 0;
    std::size_t allocated = 0;
    {
        // Counting covers the block from sending to the arrival of the reply. Both figures are
        // read before the block ends, and decoding the reply below stays out of them.
        const testing::AllocationCount count;
        host.send("test", std::move(message), [&](Bytes answer) { reply = std::move(answer); });
        spinUntil([&] { return reply.has_value(); });
        peak = count.peakBytes();
        allocated = count.bytes();
    }

    EXPECT_EQ(received, kBody);
    ASSERT_TRUE(reply);
    const MethodReply decoded = StandardMethodCodec::decodeEnvelope(*reply);
    const auto* success = std::get_if<MethodSuccess>(&decoded);
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(success->value.get<ChannelMap>().find("responseContent")->get<std::string>(), std::string(kBody, 'r'));
    // The call, once read, is let go; the reply's value, once encoded; the reply crosses in one
    // copy at a time beside its encoding. Anything held twice more reaches three bodies.
    EXPECT_LT(peak, 2 * kBody + kBody / 2);
    // Made on the way: the call's argument read from its message, the reply's value, and the
    // reply's encoding, written where the host hands it to the app. A copy more is a fourth body.
    EXPECT_LT(allocated, 3 * kBody + kBody / 2);
}

TEST(EngineHost, PluginsAnswerThroughTheTableOfAnOlderHost)
{
    // What lies past the end of an older host's table is not its: nothing there may be called.
    static std::atomic<int> beyondTheTable{0};
    // Copies the current table, shortens struct_size and puts counting functions where the older
    // table has ended. With the size at the offset of messenger_release_message the condition
    // holds and both members count; with the size at the offset of messenger_send_response_written
    // only that one does. The functions are plain pointers that cannot capture, hence the static
    // counter.
    const auto tableOfSize = [](const TessalyEngineHostApi& current, std::size_t size) {
        TessalyEngineHostApi older = current;
        older.struct_size = size;
        if (size <= offsetof(TessalyEngineHostApi, messenger_release_message))
            older.messenger_release_message = [](TessalyMessengerRef, const TessalyPlatformMessage*) {
                ++beyondTheTable;
            };
        older.messenger_send_response_written = [](TessalyMessengerRef, const TessalyMessageResponseHandle*,
                                                   std::size_t, TessalyResponseWriter, void*) { ++beyondTheTable; };
        return older;
    };
    for (const std::size_t size : {offsetof(TessalyEngineHostApi, messenger_send_response_written),
                                   offsetof(TessalyEngineHostApi, messenger_release_message)}) {
        SCOPED_TRACE(size);
        // The counter is static and shared by both rounds, so it starts again from zero.
        beyondTheTable = 0;
        EngineHost host;
        // Must be declared before the channel, which is handed a pointer to this table and uses it
        // until its destruction.
        const TessalyEngineHostApi older = tableOfSize(*host.api(), size);
        NativeChannel native(
            host, "test",
            [](const MethodCall& call, std::shared_ptr<MethodResult> result) {
                if (call.method == "fail")
                    result->error("CODE", "went wrong", call.arguments);
                else
                    result->success(ChannelMap{{"method", call.method}, {"arguments", call.arguments}});
            },
            &older);
        AppMethodChannel channel(host, "test");
        // A 1 MiB text makes the fallback path carry a large reply as well as the small error
        // reply below.
        const std::string large(1 << 20, 'a');
        EXPECT_EQ(runTask(channel.invokeMethod("echo", large)),
                  MethodReply(MethodSuccess{ChannelMap{{"method", "echo"}, {"arguments", large}}}));
        EXPECT_EQ(runTask(channel.invokeMethod("fail", 7)), MethodReply(MethodError{"CODE", "went wrong", 7}));
        // Compared while the channel still exists, after a success and an error reply have both
        // come through.
        EXPECT_EQ(beyondTheTable.load(), 0);
    }
}

// With no native channel under the name, the call still completes, with MethodNotImplemented,
// instead of leaving the caller waiting.
TEST(EngineHost, ChannelWithoutNativeHandlerIsNotImplemented)
{
    EngineHost host;
    AppMethodChannel channel(host, "nobody");
    EXPECT_EQ(runTask(channel.invokeMethod("anything")), MethodReply(MethodNotImplemented{}));
}

// An error given without details arrives with null details, which is what the empty braces stand
// for in the expected MethodError.
TEST(EngineHost, ErrorAndNotImplementedRepliesReachTheApp)
{
    EngineHost host;
    NativeChannel native(host, "test", [](const MethodCall& call, std::shared_ptr<MethodResult> result) {
        if (call.method == "fail")
            result->error("CODE", "went wrong");
        else
            result->notImplemented();
    });
    AppMethodChannel channel(host, "test");
    EXPECT_EQ(runTask(channel.invokeMethod("fail")), MethodReply(MethodError{"CODE", "went wrong", {}}));
    EXPECT_EQ(runTask(channel.invokeMethod("other")), MethodReply(MethodNotImplemented{}));
}

// Keeping the shared MethodResult keeps the call open after its handler has returned. The reply is
// then given on a thread that is neither the GUI nor the platform thread and must still complete
// the waiting task.
TEST(EngineHost, ReplyMayComeLaterFromAnotherThread)
{
    EngineHost host;
    std::mutex mutex;
    std::shared_ptr<MethodResult> pending;
    NativeChannel native(host, "test", [&](const MethodCall&, std::shared_ptr<MethodResult> result) {
        std::lock_guard lock(mutex);
        pending = std::move(result);  // the handler returns without answering
    });
    AppMethodChannel channel(host, "test");
    // The call has to be under way before anything waits for its task, or the loop below would
    // never see a pending result.
    auto call = channel.invokeMethod("later");
    spinUntil([&] {
        std::lock_guard lock(mutex);
        return pending != nullptr;
    });
    // The worker reads pending without the lock: the loop above has seen it set, and with a single
    // call the handler does not write it again.
    std::thread worker([&] { pending->success("from a worker"); });
    EXPECT_EQ(runTask(std::move(call)), MethodReply(MethodSuccess{"from a worker"}));
    worker.join();
}

// The second call shows that the surplus answers to the first are dropped and not taken for the
// answer to the next one.
TEST(EngineHost, OnlyTheFirstAnswerOfACallCounts)
{
    EngineHost host;
    NativeChannel native(host, "test", [](const MethodCall& call, std::shared_ptr<MethodResult> result) {
        result->success(call.method);
        result->error("LATE", "second answer");
        result->notImplemented();
    });
    AppMethodChannel channel(host, "test");
    EXPECT_EQ(runTask(channel.invokeMethod("first")), MethodReply(MethodSuccess{"first"}));
    EXPECT_EQ(runTask(channel.invokeMethod("next")), MethodReply(MethodSuccess{"next"}));
}

// The calls are all sent before the first is waited for, so they can queue up. A handler entered
// while another is running would find busy already true and set overlapped.
TEST(EngineHost, CallsRunOneAtATimeInTheOrderSent)
{
    EngineHost host;
    std::atomic<bool> busy{false};
    std::atomic<bool> overlapped{false};
    std::vector<std::string> order;  // platform thread only
    NativeChannel native(host, "test", [&](const MethodCall& call, std::shared_ptr<MethodResult> result) {
        if (busy.exchange(true)) overlapped = true;
        order.push_back(call.method);
        // Gives up the processor while busy is set, which makes an overlap more likely to show if
        // calls could run side by side.
        QThread::yieldCurrentThread();
        busy = false;
        result->success();
    });
    AppMethodChannel channel(host, "test");
    std::vector<QCoro::Task<MethodReply>> calls;
    for (int i = 0; i < 5; ++i) calls.push_back(channel.invokeMethod(std::to_string(i)));
    for (auto& call : calls) runTask(std::move(call));

    EXPECT_FALSE(overlapped);
    // The vector belongs to the platform thread, so the comparison is made there.
    host.platformThread().runAndWait([&] { EXPECT_EQ(order, (std::vector<std::string>{"0", "1", "2", "3", "4"})); });
}

// Turns the direction round: the request starts on the platform thread, the app's handler runs on
// the GUI thread, and the reply callback is back on the platform thread.
TEST(EngineHost, NativeSideCallsTheAppAndGetsTheReplyOnThePlatformThread)
{
    EngineHost host;
    NativeChannel native(host, "test");
    AppMethodChannel channel(host, "test");
    QThread* appThread = nullptr;
    channel.setMethodCallHandler([&](MethodCall call) -> QCoro::Task<MethodReply> {
        appThread = QThread::currentThread();
        co_return MethodSuccess{call.method + " answered"};
    });

    QThread* replyThread = nullptr;
    EXPECT_EQ(native.invokeOnApp("ping", {}, &replyThread), MethodReply(MethodSuccess{"ping answered"}));
    EXPECT_EQ(appThread, QThread::currentThread());
    EXPECT_EQ(replyThread, &host.platformThread());
}

// Before the app sets a handler the native side gets MethodNotImplemented. An exception thrown by
// a handler becomes a MethodError with the code "error" and the exception's text as message.
TEST(EngineHost, AppSideFailuresTravelBackAsReplies)
{
    EngineHost host;
    NativeChannel native(host, "test");
    EXPECT_EQ(native.invokeOnApp("unheard", {}), MethodReply(MethodNotImplemented{}));

    AppMethodChannel channel(host, "test");
    channel.setMethodCallHandler([](MethodCall) -> QCoro::Task<MethodReply> {
        throw std::runtime_error("handler broke");
        // Not reached, but its co_return makes the lambda a coroutine, so the exception ends up in
        // the task instead of leaving the call itself.
        co_return MethodSuccess{};
    });
    EXPECT_EQ(native.invokeOnApp("boom", {}), MethodReply(MethodError{"error", "handler broke", {}}));
}

// Records what a plug-in sees when it is registered and torn down. The registration and
// destruction callbacks are plain functions without a context argument, so they find the probe
// through the static pointer, which must be set before registering and stay valid until the host
// is gone.
struct RegistrationProbe {
    static inline RegistrationProbe* current = nullptr;
    QThread* registrationThread = nullptr;
    TessalyMessengerRef messenger = nullptr;
    TessalyViewRef view = nullptr;
    std::uintptr_t nativeWindow = 0;
    QThread* destructionThread = nullptr;
    bool destroyed = false;

    static void registerWith(TessalyPluginRegistrarRef registrar)
    {
        current->registrationThread = QThread::currentThread();
        current->messenger = registrar->api->registrar_get_messenger(registrar);
        current->view = registrar->api->registrar_get_view(registrar);
        current->nativeWindow = registrar->api->view_get_native_window(current->view);
        // Runs when the registrar is torn down, here at the end of the host's life.
        registrar->api->registrar_set_destruction_handler(registrar, [](TessalyPluginRegistrarRef) {
            current->destructionThread = QThread::currentThread();
            current->destroyed = true;
        });
    }
};

// The inner block ends the host's life while the probe is still there to record it. registerPlugin
// has run the callback by the time it returns, so its results can be checked at once.
TEST(EngineHost, RegistrationAndShutdownOfAPluginRunOnThePlatformThread)
{
    RegistrationProbe probe;
    RegistrationProbe::current = &probe;
    QThread* platformThread = nullptr;
    {
        EngineHost host;
        // Kept for comparison after the host is gone; the pointer is then compared but not
        // dereferenced.
        platformThread = &host.platformThread();
        host.registerPlugin(&RegistrationProbe::registerWith);
        EXPECT_EQ(probe.registrationThread, platformThread);
        EXPECT_EQ(probe.messenger, host.messenger());
        EXPECT_EQ(probe.view, nullptr);  // no window

        // The view appears once a native window is set, so the plug-in is registered a second time
        // to look again.
        host.setNativeWindow(42);
        host.registerPlugin(&RegistrationProbe::registerWith);
        EXPECT_NE(probe.view, nullptr);
        EXPECT_EQ(probe.nativeWindow, 42u);
        EXPECT_FALSE(probe.destroyed);
    }
    EXPECT_TRUE(probe.destroyed);
    EXPECT_EQ(probe.destructionThread, platformThread);
    // The probe is a local, so the static pointer must not outlive this test.
    RegistrationProbe::current = nullptr;
}

// The optional lets the test end the host midway. Table and queue are used after that, so both
// have to outlive it.
TEST(EngineHost, DispatcherQueueBelongsToThePlatformThreadOnly)
{
    std::optional<EngineHost> host(std::in_place);
    const TessalyEngineHostApi* api = host->api();
    // This thread has no dispatcher queue of the host, so the lookup gives null; the same lookup
    // on the platform thread gives the queue.
    EXPECT_EQ(api->dispatcher_queue_get_for_current_thread(), nullptr);

    TessalyDispatcherQueueRef queue = nullptr;
    host->platformThread().runAndWait([&] { queue = api->dispatcher_queue_get_for_current_thread(); });
    ASSERT_NE(queue, nullptr);

    std::atomic<QThread*> ranOn{nullptr};
    // The callback is a plain function pointer and gets a null context here, so it reaches the
    // local atomic through a static.
    static std::atomic<QThread*>* target = nullptr;
    target = &ranOn;
    EXPECT_TRUE(api->dispatcher_queue_try_enqueue(queue, [](void*) { *target = QThread::currentThread(); }, nullptr));
    spinUntil([&] { return ranOn.load() != nullptr; });
    EXPECT_EQ(ranOn.load(), &host->platformThread());

    host.reset();
    // A queue whose host has gone refuses work by returning false. The reference taken above is
    // given back after this last use.
    EXPECT_FALSE(api->dispatcher_queue_try_enqueue(queue, [](void*) {}, nullptr));
    api->dispatcher_queue_release(queue);
}

// The added reference keeps the messenger usable after the host has gone. Availability is asked
// between lock and unlock, and the answer turns from true to false with the host's end.
TEST(EngineHost, MessengerOutlivesTheEngineButIsNoLongerAvailable)
{
    std::optional<EngineHost> host(std::in_place);
    const TessalyEngineHostApi* api = host->api();
    TessalyMessengerRef messenger = api->messenger_add_ref(host->messenger());
    api->messenger_lock(messenger);
    EXPECT_TRUE(api->messenger_is_available(messenger));
    api->messenger_unlock(messenger);

    host.reset();
    api->messenger_lock(messenger);
    EXPECT_FALSE(api->messenger_is_available(messenger));
    api->messenger_unlock(messenger);
    const std::uint8_t byte = 0;
    // Sending on a messenger without an engine reports failure through its return value. The
    // release comes last, as it gives up the reference that keeps the messenger.
    EXPECT_FALSE(api->messenger_send(messenger, "test", &byte, 1));
    api->messenger_release(messenger);
}

}  // namespace
}  // namespace tessaly
