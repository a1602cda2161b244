/*
 * Follows a method call from the channel through the plugin's method table to a handler and back
 * as a reply. The fixture registers the real plugin with an engine host and calls it by name or
 * with raw message bytes, and one test sends a call the other way, to the app. The
 * DispatchMethodCall tests instead pass their own one-row tables, to pin how exceptions, double
 * answers and late answers turn into exactly one reply.
 */
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "host/app_method_channel.h"
#include "host/engine_host.h"
#include "plugin/argument_readers.h"
#include "plugin/channel_methods.h"
#include "plugin/tessaly_core_windows.h"
#include "plugin/winapi/hresult_error.h"
#include "support/hex_bytes.h"
#include "support/run_task.h"

namespace tessaly::plugin {
namespace {

using tessaly::testing::hexBytes;
using tessaly::testing::runTask;
using tessaly::testing::spinUntil;

class PluginChannelTest : public ::testing::Test {
protected:
    void SetUp() override { host.registerPlugin(&RegisterPlugin); }

    MethodReply call(const std::string& method, ChannelValue arguments = {})
    {
        // Runs the coroutine to its end, so that tests can compare the reply directly.
        return runTask(channel.invokeMethod(method, std::move(arguments)));
    }

    EngineHost host;
    // Built from host, so it must stay declared after it.
    AppMethodChannel channel{host, "tessaly_core_windows"};
};

TEST_F(PluginChannelTest, KeychainIsSecureWhateverTheArguments)
{
    for (const ChannelValue& arguments : {ChannelValue(), ChannelValue(ChannelList{1}), ChannelValue("text"),
                                          ChannelValue(ChannelMap{{"x", 1}})})
        EXPECT_EQ(call("isKeychainSecure", arguments), MethodReply(MethodSuccess{true})) << toDebugString(arguments);
}

TEST_F(PluginChannelTest, NamesMatchExactly)
{
    // Names are not trimmed or case-folded: a space, a newline or one changed letter makes a
    // method unknown. storeUpdateProgress is a call the plugin sends to the app, so it is not
    // implemented in this direction.
    for (const char* name : {"IsKeychainSecure", "isKeychainSecure ", " isKeychainSecure", "iskeychainsecure", "",
                             "makeProxiedNativeRequest\n", "storeUpdateProgress"})
        EXPECT_EQ(call(name), MethodReply(MethodNotImplemented{})) << '"' << name << '"';
}

TEST_F(PluginChannelTest, EveryMethodOfTheTableHasItsHandler)
{
    // The count is pinned, so adding or removing a table row means changing this number too.
    EXPECT_EQ(ChannelMethods().size(), 17u);
    for (const ChannelMethod& method : ChannelMethods()) EXPECT_NE(method.handler, nullptr) << method.name;
}

TEST_F(PluginChannelTest, RepliesOnTheWireAreTheStandardEnvelopes)
{
    // Sends the bytes as they are, so the test covers the encoding itself and not only what the
    // channel class makes of it.
    const auto exchange = [this](const Bytes& message) {
        return runTask(sendMessage(host, "tessaly_core_windows", message));
    };
    // "isKeychainSecure" with null arguments -> success, true.
    EXPECT_EQ(exchange(hexBytes("07 10 69 73 4b 65 79 63 68 61 69 6e 53 65 63 75 72 65 00")), hexBytes("00 01"));
    // "makeProxiedNativeRequest" without arguments -> success, {"success": false, "error": "EMPTY_HOST"}.
    EXPECT_EQ(exchange(hexBytes("07 18 6d 61 6b 65 50 72 6f 78 69 65 64 4e 61 74 69 76 65 52 65 71 75 65 73 74 00")),
              hexBytes("00 0d 02 07 07 73 75 63 63 65 73 73 02 07 05 65 72 72 6f 72 07 0a 45 4d 50 54 59 5f 48 4f 53 54"));
    // An unknown method -> the empty reply.
    EXPECT_EQ(exchange(hexBytes("07 01 78 00")), Bytes());
    // Bytes that are no method call -> the empty reply too.
    EXPECT_EQ(exchange(hexBytes("03 01 00 00 00")), Bytes());
}

TEST_F(PluginChannelTest, StoreProgressGoesToTheAppThroughThePlatformThreadsQueue)
{
    // Declared before the handler that captures it by reference.
    std::vector<MethodCall> received;
    channel.setMethodCallHandler([&](MethodCall call) -> QCoro::Task<MethodReply> {
        received.push_back(std::move(call));
        co_return MethodSuccess{};
    });
    ASSERT_TRUE(static_cast<bool>(g_dispatcherQueue));
    // The lambda captures nothing and reaches the channel through the global, as the enqueued work
    // may run after this statement.
    ASSERT_TRUE(g_dispatcherQueue.TryEnqueue([] { g_channel->invokeMethod("storeUpdateProgress", 0.25); }));
    // Enqueuing does not wait for delivery, so the test spins until the app's handler has stored
    // the call; reading received[0] sooner could hit an empty vector.
    spinUntil([&] { return !received.empty(); });
    EXPECT_EQ(received[0], (MethodCall{"storeUpdateProgress", 0.25}));
}

// Dispatch with handlers that fail in every way a handler can.
struct Recorded {
    std::mutex mutex;
    std::vector<MethodReply> replies;

    // The callback keeps a pointer to this object, so a Recorded must outlive every result made
    // from it. The lock is there because a handler may answer from another thread.
    std::shared_ptr<MethodResult> result()
    {
        return std::make_shared<MethodResult>([this](MethodReply reply) {
            std::lock_guard lock(mutex);
            replies.push_back(std::move(reply));
        });
    }
};

// The error reply expected for a failed handler: the code is fixed, only the message varies, and
// the details are empty.
MethodReply failure(std::string message)
{
    return MethodError{"TESSALY_NATIVE_CPP_EXCEPTION", std::move(message), {}};
}

TEST(DispatchMethodCall, ExceptionsBecomeTheFailedHandlerError)
{
    using Handler = void (*)(const ChannelValue&, const std::shared_ptr<MethodResult>&);
    // Standard exceptions, thrown strings and C strings keep their text. Other types give
    // cpp_unknown_exception, and that includes HResultError, whose own message does not reach the
    // reply.
    const std::pair<Handler, MethodReply> cases[] = {
        {[](const ChannelValue&, const std::shared_ptr<MethodResult>&) { throw std::runtime_error("runtime text"); },
         failure("runtime text")},
        {[](const ChannelValue&, const std::shared_ptr<MethodResult>&) { throw std::string("thrown text"); },
         failure("thrown text")},
        {[](const ChannelValue&, const std::shared_ptr<MethodResult>&) { throw "c text"; }, failure("c text")},
        {[](const ChannelValue&, const std::shared_ptr<MethodResult>&) {
             throw winapi::HResultError(static_cast<std::int32_t>(0x80004005), "runtime message");
         },
         failure("cpp_unknown_exception")},
        {[](const ChannelValue&, const std::shared_ptr<MethodResult>&) { throw 42; }, failure("cpp_unknown_exception")},
        {[](const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result) {
             // The loop below passes secondsToLive as the text "45", so reading it as an int32
             // throws instead of parsing it or using the default 30.
             result->success(GetInt32Argument(arguments, "secondsToLive", 30));
         },
         failure("bad variant access")},
        {[](const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result) {
             // The arguments hold a map, so std::get throws std::bad_variant_access. The reply
             // must carry the same fixed text as the plugin's own reader, whatever the library's
             // what() says.
             result->success(std::get<std::int32_t>(arguments.variant()));  // the library's own failure
         },
         failure("bad variant access")},
        {[](const ChannelValue&, const std::shared_ptr<MethodResult>& result) {
             // The first answer stands: the exception thrown after it must not add a second reply
             // or replace the first.
             result->success("answered first");
             throw std::runtime_error("then failed");
         },
         MethodSuccess{"answered first"}},
    };
    for (const auto& [handler, expected] : cases) {
        const ChannelMethod methods[] = {{"copySensitiveDataToClipboard", handler}};
        Recorded recorded;
        DispatchMethodCall(methods, {"copySensitiveDataToClipboard", ChannelMap{{"secondsToLive", "45"}}},
                           recorded.result());
        // Exactly one reply in each case, so the caller is neither left waiting nor answered
        // twice. ASSERT guards the index on the next line.
        ASSERT_EQ(recorded.replies.size(), 1u);
        EXPECT_EQ(recorded.replies[0], expected) << toDebugString(expected);
    }
}

TEST(DispatchMethodCall, HandlerThatTookTheReplyAnswersLater)
{
    // Static because the handler is a plain function pointer, so its lambda cannot capture a local
    // variable.
    static std::shared_ptr<MethodResult> taken;
    const ChannelMethod methods[] = {
        {"later", [](const ChannelValue&, const std::shared_ptr<MethodResult>& result) { taken = result; }}};
    Recorded recorded;
    DispatchMethodCall(methods, {"later", {}}, recorded.result());
    // A handler that returns without answering is no failure as long as it has kept the result.
    EXPECT_TRUE(recorded.replies.empty());

    // Joined at once, so the reply is recorded before the checks below read it.
    std::thread([] { taken->success("later"); }).join();
    // Released while recorded still exists, since the static would otherwise keep a callback that
    // points to a dead object. Dropping an answered result must not reply again either, which the
    // count below checks.
    taken.reset();
    ASSERT_EQ(recorded.replies.size(), 1u);
    EXPECT_EQ(recorded.replies[0], MethodReply(MethodSuccess{"later"}));
}

}  // namespace
}  // namespace tessaly::plugin
