/*
 * Tests the static calls of TessalyPlatform from the caller's side, with a FakeNativeChannel
 * scripting the replies of the plug-in. A fixture test sets an answer, runs the call to its end
 * with runTask, then compares the returned value or the exception, and often the arguments the
 * fake recorded. A later answer for the same method replaces the earlier one, while recorded calls
 * pile up for the whole test, so arguments are picked by index. The implementation behind the
 * calls is one shared instance; the two tests without the fixture look at that instance without
 * registering anything themselves.
 */
#include <gtest/gtest.h>

#include "core/unimplemented_error.h"
#include "fake_native_channel.h"
#include "native_fixture.h"
#include "platform/native/channel_exceptions.h"
#include "platform/native/tessaly_core_platform.h"
#include "platform/native/tessaly_core_windows.h"
#include "platform/native/tessaly_platform.h"
#include "support/run_task.h"

namespace tessaly {
namespace {

using testing::FakeNativeChannel;
using testing::runTask;

// The text an operation fails with, or "" when it does not fail.
template <typename Operation>
std::string failureOf(Operation operation)
{
    // Only exceptions derived from std::exception are turned into text; anything else passes
    // through to the test framework. A failure with an empty text would look the same as no
    // failure, so callers compare with a non-empty text.
    try {
        operation();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The fake is a member, so it is built before SetUp() runs and its channel already has a handler
// when registerFacade() is called. It uses the base class's host, which is constructed before this
// class's members and destroyed after them.
class FacadeTest : public testing::NativeTest {
protected:
    void SetUp() override
    {
        // The override replaces the base version, so the base has to be called by hand, and before
        // registerFacade().
        NativeTest::SetUp();
        registerFacade();
    }

    FakeNativeChannel plugin{host, "tessaly_core_windows"};
};

// An implementation registered under a token of its own.
class Impostor final : public TessalyCorePlatform {
public:
    // ownToken() is static because it is called while the base is still being constructed, when no
    // member of this object exists yet.
    Impostor() : TessalyCorePlatform(ownToken()) {}
    std::optional<std::string> getFilesDir(std::string) override { return "/elsewhere"; }
    QCoro::Task<std::optional<ChannelMap>> sendNativeRequest(NativeRequestArguments) override { co_return std::nullopt; }
    QCoro::Task<std::string> encryptToStringWithKey(std::string, Bytes) override { co_return ""; }
    QCoro::Task<DecryptionResult> decryptStringWithKey(std::string, Bytes) override { co_return {}; }
    QCoro::Task<> copySensitiveDataToClipboard(std::string, std::int32_t) override { co_return; }
    QCoro::Task<std::optional<std::string>> getDeviceType() override { co_return std::nullopt; }
    QCoro::Task<BiometryAvailabilityStatus> getBiometryAvailability() override
    {
        co_return BiometryAvailabilityStatus::availableAndEnrolled;
    }

private:
    static const VerificationToken& ownToken()
    {
        // A function-local static gives every Impostor the same token, created on first use and
        // alive until the program ends. It is a separate object from whatever token
        // TessalyCorePlatform checks against.
        static const VerificationToken token;
        return token;
    }
};

TEST(TessalyCorePlatform, RefusesAnImplementationMadeWithAnotherToken)
{
    // Kept to prove that a refused setInstance() has no side effect: after both throws, instance()
    // must still give this same object.
    const auto before = TessalyCorePlatform::instance();
    EXPECT_THROW(TessalyCorePlatform::setInstance(std::make_shared<Impostor>()), std::invalid_argument);
    // Null is refused with the same exception type as a foreign token, so callers need to handle
    // just one.
    EXPECT_THROW(TessalyCorePlatform::setInstance(nullptr), std::invalid_argument);
    EXPECT_EQ(TessalyCorePlatform::instance(), before);
}

// Runs without the fixture, so registerFacade() is not called here. Two behaviours are separated:
// operations that need a real implementation throw UnimplementedError, while the store calls and
// the two platform questions at the end return a plain value.
TEST(TessalyPlatformUnregistered, ForwardedOperationsAreUnimplementedAndStoreOperationsNeutral)
{
    // Everything below holds only for the default implementation, so the test stops here if
    // another type is installed; dynamic_cast then gives null.
    ASSERT_NE(dynamic_cast<MethodChannelTessalyCore*>(TessalyCorePlatform::instance().get()), nullptr);
    // Each operation is paired with the name its error text must contain. The coroutine calls go
    // through runTask so that the failure surfaces in the closure; getFilesDir and
    // encryptWithPassword are plain calls and throw directly.
    const std::vector<std::pair<std::string, std::function<void()>>> operations{
        {"getFilesDir", [] { TessalyPlatform::getFilesDir("prod"); }},
        {"sendNativeRequest", [] { runTask(TessalyPlatform::sendNativeRequest({})); }},
        {"encryptToStringWithKey", [] { runTask(TessalyPlatform::encryptToStringWithKey("m", Bytes(64))); }},
        {"decryptStringWithKey", [] { runTask(TessalyPlatform::decryptStringWithKey("m", Bytes(64))); }},
        {"copySensitiveDataToClipboard", [] { runTask(TessalyPlatform::copySensitiveDataToClipboard("t", 30)); }},
        {"getDeviceType", [] { runTask(TessalyPlatform::getDeviceType()); }},
        {"getBiometryAvailability", [] { runTask(TessalyPlatform::getBiometryAvailability()); }},
        {"upsertBiometricSecureItem", [] { runTask(TessalyPlatform::upsertBiometricSecureItem("n", "v", "prod")); }},
        {"hasBiometricSecureItem", [] { runTask(TessalyPlatform::hasBiometricSecureItem("n", "prod")); }},
        {"getBiometricSecureItem", [] { runTask(TessalyPlatform::getBiometricSecureItem("n", "prod")); }},
        {"deleteKeychainItem", [] { runTask(TessalyPlatform::deleteKeychainItem("n", "prod")); }},
        {"migrateDeprecatedPasswordVaultProtectedValues",
         [] { runTask(TessalyPlatform::migrateDeprecatedPasswordVaultProtectedValues("prod", {}, {}, {}, {})); }},
        {"encryptWithPassword", [] { TessalyPlatform::encryptWithPassword(); }},
    };
    for (const auto& [name, operation] : operations) {
        // Each operation runs at least twice, once for the exception type and once for its text,
        // so the closures must be repeatable.
        EXPECT_THROW(operation(), UnimplementedError) << name;
        // A substring search is enough: the text must name the operation, but its remaining
        // wording is left open. The streamed text is evaluated only when the check fails.
        EXPECT_NE(failureOf(operation).find(name), std::string::npos) << failureOf(operation);
    }
    EXPECT_EQ(runTask(TessalyPlatform::hasUpdatesAvailableOnStore()),
              HasUpdatesAvailableOnStoreResponse(HasUpdateAvailableOnStoreSuccessResponse{false}));
    // Set by the progress callback, which must stay untouched because no update is ever started.
    bool progressed = false;
    EXPECT_EQ(runTask(TessalyPlatform::installWindowsStoreUpdate([&](double) { progressed = true; })),
              StoreUpdateResponse(StoreUpdateNoUpdateAvailable{}));
    EXPECT_FALSE(progressed);
    // The value is true while nothing is registered; the data folder test below gets false from
    // the same call with the fixture in place.
    EXPECT_TRUE(TessalyPlatform::isStoreApp());
    EXPECT_FALSE(TessalyPlatform::isIOS16OrLess());
}

// Pins the shape of the request map. All eleven keys are sent each time, and a field that was not
// set travels as null instead of being left out.
TEST_F(FacadeTest, NativeRequestSendsEveryKeyInOrderWithNullsForWhatIsAbsent)
{
    plugin.answer("makeProxiedNativeRequest", ChannelMap{{"success", true}, {"responseStatusCode", 204}});
    NativeRequestArguments request;
    request.host = "example.org";
    request.scheme = "https";
    request.port = 443;
    request.path = "/api/ping?x=1";
    request.method = "POST";
    request.data = "{}";
    request.acceptHeader = "application/json";
    request.timeoutSeconds = 30;
    request.headers = {{"Content-Type", "application/json; Charset=UTF-8"}, {"X-A", "1"}};
    request.responseHeadersToFetch = std::vector<std::string>{"WWW-Authenticate"};

    const std::optional<ChannelMap> reply = runTask(TessalyPlatform::sendNativeRequest(request));
    EXPECT_EQ(reply, (ChannelMap{{"success", true}, {"responseStatusCode", 204}}));

    // The list follows the expected sending order, with path ahead of port although the request
    // above fills in port first. dataBytes is null because only data was set.
    const ChannelMap expected{{"host", "example.org"},
                              {"scheme", "https"},
                              {"path", "/api/ping?x=1"},
                              {"port", 443},
                              {"method", "POST"},
                              {"data", "{}"},
                              {"dataBytes", ChannelValue()},
                              {"acceptHeader", "application/json"},
                              {"timeoutSeconds", 30},
                              {"headers", ChannelMap{{"Content-Type", "application/json; Charset=UTF-8"}, {"X-A", "1"}}},
                              {"responseHeadersToFetch", ChannelList{"WWW-Authenticate"}}};
    const auto sent = plugin.argumentsOf("makeProxiedNativeRequest");
    // Must hold before sent[0] is read below.
    ASSERT_EQ(sent.size(), 1u);
    // Same keys in the same order (map equality alone ignores the order).
    std::vector<std::string> keys;
    for (const auto& [key, value] : sent[0].get<ChannelMap>()) keys.push_back(key.get<std::string>());
    EXPECT_EQ(keys, (std::vector<std::string>{"host", "scheme", "path", "port", "method", "data", "dataBytes",
                                              "acceptHeader", "timeoutSeconds", "headers", "responseHeadersToFetch"}));
    // Checks the values, which the key list above does not cover; together the two checks fix both
    // content and order.
    EXPECT_EQ(sent[0], ChannelValue(expected));

    NativeRequestArguments bytesOnly;
    // The reverse of the first request: only the bytes are set, so host and headers must arrive as
    // null and dataBytes as a byte value, not as text.
    bytesOnly.dataBytes = Bytes{1, 2, 3};
    runTask(TessalyPlatform::sendNativeRequest(bytesOnly));
    // The fake never clears its record, so the first request is still at index 0 and this one is
    // at index 1. The vector is named to keep the element alive while its map is inspected.
    const std::vector<ChannelValue> requests = plugin.argumentsOf("makeProxiedNativeRequest");
    const ChannelMap& second = requests.at(1).get<ChannelMap>();
    EXPECT_EQ(*second.find("dataBytes"), ChannelValue(Bytes{1, 2, 3}));
    EXPECT_TRUE(second.find("host")->isNull());
    EXPECT_TRUE(second.find("headers")->isNull());
    // One field was set, yet the count is still 11: the ten others are present as nulls.
    EXPECT_EQ(second.size(), 11u);

    // Replaces the reply scripted at the top. A null reply becomes an empty optional, not an empty
    // map and not an error.
    plugin.answer("makeProxiedNativeRequest", ChannelValue());
    EXPECT_EQ(runTask(TessalyPlatform::sendNativeRequest({})), std::nullopt);
}

TEST_F(FacadeTest, StringKeyEncryptionRepliesAndErrors)
{
    // 64 bytes are 512 bits, the size in the argument name key512Base64. Base64 turns them into 22
    // groups of 4, so 88 characters are sent.
    const Bytes key(64, 0xAB);
    plugin.answer("encryptToStringWithKey", ChannelMap{{"encryptedMessage", "formatK001:sealed"}});
    EXPECT_EQ(runTask(TessalyPlatform::encryptToStringWithKey("hello", key)), "formatK001:sealed");
    EXPECT_EQ(plugin.argumentsOf("encryptToStringWithKey").at(0),
              ChannelValue(ChannelMap{{"message", "hello"}, {"key512Base64", base64Encode(key)}}));

    // An "error" entry in the reply becomes an exception whose text is exactly that entry, with no
    // prefix. The fake gives this reply whatever the message is, so the check is about passing the
    // text on.
    const std::string refusal = "EncryptToStringWithKey received an empty message.";
    plugin.answer("encryptToStringWithKey", ChannelMap{{"error", refusal}});
    EXPECT_EQ(failureOf([&] { runTask(TessalyPlatform::encryptToStringWithKey("", key)); }), refusal);

    // A map with neither "encryptedMessage" nor "error", and a null reply, both count as a
    // malformed answer and raise ChannelTypeError; no empty string is returned.
    plugin.answer("encryptToStringWithKey", ChannelMap{{"somethingElse", 1}});
    EXPECT_THROW(runTask(TessalyPlatform::encryptToStringWithKey("hello", key)), ChannelTypeError);
    plugin.answer("encryptToStringWithKey", ChannelValue());
    EXPECT_THROW(runTask(TessalyPlatform::encryptToStringWithKey("hello", key)), ChannelTypeError);
}

TEST_F(FacadeTest, StringKeyDecryptionRepliesAndErrors)
{
    const Bytes key(64, 0x01);
    // A case either has a result, which the call must return, or has none, and then the call must
    // fail with the text in failure.
    struct Case {
        ChannelValue reply;
        std::optional<DecryptionResult> result;
        std::string failure;
    };
    // Failed authentication is a returned value, not an exception, and a missing
    // authenticationSuccess counts as failed, so the empty map gives DecryptionResult::error().
    // The mere presence of "error" makes the call throw, even when its value is null; a generic
    // text then stands in. A null reply throws with a text of its own.
    const std::vector<Case> cases{
        {ChannelMap{{"value", "opened"}, {"authenticationSuccess", true}}, DecryptionResult::success("opened"), ""},
        {ChannelMap{{"authenticationSuccess", false}}, DecryptionResult::error(), ""},
        {ChannelMap{}, DecryptionResult::error(), ""},
        {ChannelMap{{"error", "DecryptStringWithKey received an empty encryptedMessage."}}, std::nullopt,
         "DecryptStringWithKey received an empty encryptedMessage."},
        {ChannelMap{{"error", ChannelValue()}}, std::nullopt, "decryptStringWithKey unknown error"},
        {ChannelValue(), std::nullopt, "decryptStringWithKey returned no result"},
    };
    for (const Case& c : cases) {
        plugin.answer("decryptStringWithKey", c.reply);
        if (c.result) {
            EXPECT_EQ(runTask(TessalyPlatform::decryptStringWithKey("formatK001:x", key)), *c.result)
                << toDebugString(c.reply);
        } else {
            EXPECT_EQ(failureOf([&] { runTask(TessalyPlatform::decryptStringWithKey("formatK001:x", key)); }), c.failure);
        }
    }
    // Every case sent the same arguments, so looking at the first call is enough.
    EXPECT_EQ(plugin.argumentsOf("decryptStringWithKey").at(0),
              ChannelValue(ChannelMap{{"encryptedMessage", "formatK001:x"}, {"key512Base64", base64Encode(key)}}));
}

TEST_F(FacadeTest, ClipboardDeviceTypeAndBiometryAvailability)
{
    // The reply is false and the call still finishes normally: the task carries no value, so the
    // reply is not passed on to the caller.
    plugin.answer("copySensitiveDataToClipboard", false);
    runTask(TessalyPlatform::copySensitiveDataToClipboard("s3cret", 45));
    // Comparing the whole list also proves that the plug-in was called exactly once.
    const std::vector<ChannelValue> copied{ChannelMap{{"textToCopy", "s3cret"}, {"secondsToLive", 45}}};
    EXPECT_EQ(plugin.argumentsOf("copySensitiveDataToClipboard"), copied);

    plugin.answer("getDeviceType", "Windows.Desktop");
    EXPECT_EQ(runTask(TessalyPlatform::getDeviceType()), "Windows.Desktop");
    plugin.answer("getDeviceType", ChannelValue());
    EXPECT_EQ(runTask(TessalyPlatform::getDeviceType()), std::nullopt);

    // The match is exact and sensitive to case: "Available_And_Enrolled" is not recognised.
    // Unrecognised text and null both fall back to notAvailable, so an odd reply never reports
    // biometrics as usable.
    const std::vector<std::pair<ChannelValue, BiometryAvailabilityStatus>> availability{
        {"available_and_enrolled", BiometryAvailabilityStatus::availableAndEnrolled},
        {"available_but_not_enrolled", BiometryAvailabilityStatus::availableButNotEnrolled},
        {"disabled_by_policy", BiometryAvailabilityStatus::disabledByPolicy},
        {"not_available", BiometryAvailabilityStatus::notAvailable},
        {"unimplemented_prior_to_windows10", BiometryAvailabilityStatus::unimplementedPriorToWindows10},
        {"security_update_required", BiometryAvailabilityStatus::securityUpdateRequired},
        {"unsupported_android_version", BiometryAvailabilityStatus::unsupportedAndroidVersion},
        {"Available_And_Enrolled", BiometryAvailabilityStatus::notAvailable},
        {ChannelValue(), BiometryAvailabilityStatus::notAvailable},
    };
    for (const auto& [reply, status] : availability) {
        plugin.answer("getBiometryAvailability", reply);
        EXPECT_EQ(runTask(TessalyPlatform::getBiometryAvailability()), status) << toDebugString(reply);
    }
}

// Tells apart the two ways a call can fail in the channel: an error reply arrives as
// PlatformChannelException with code and message kept, and a method without a handler arrives as
// MissingPluginException.
TEST_F(FacadeTest, ChannelErrorsReachTheCallerAsTheyCame)
{
    plugin.on("getDeviceType", [](const ChannelValue&, PluginMethodChannel&) {
        return MethodReply(MethodError{"TESSALY_NATIVE_CPP_EXCEPTION", "bad variant access", {}});
    });
    // A try block is used in place of EXPECT_THROW because the fields of the exception are
    // examined too.
    try {
        runTask(TessalyPlatform::getDeviceType());
        FAIL() << "no failure";
    } catch (const PlatformChannelException& e) {
        EXPECT_EQ(e.code(), "TESSALY_NATIVE_CPP_EXCEPTION");
        EXPECT_EQ(e.message(), "bad variant access");
        // The third part of the text is the details value, which was left empty in the error above
        // and so prints as null.
        EXPECT_STREQ(e.what(), "PlatformException(TESSALY_NATIVE_CPP_EXCEPTION, bad variant access, null)");
    }
    // Not scripted: the fake answers not-implemented, as the plug-in does for a name it does not know.
    EXPECT_EQ(failureOf([] { runTask(TessalyPlatform::getBiometryAvailability()); }),
              "No implementation found for method getBiometryAvailability on channel tessaly_core_windows");
    // This method is not scripted either; here the exception type is checked, where the line above
    // checked the text.
    EXPECT_THROW(runTask(TessalyPlatform::copySensitiveDataToClipboard("x", 1)), MissingPluginException);
}

// The first call settles the folder for the ones after it: "dev" is asked for second and still
// gets the answer given to "prod".
TEST_F(FacadeTest, DataFolderIsResolvedOnceWhateverFlavourLaterCallsName)
{
    const std::optional<std::string> first = TessalyPlatform::getFilesDir("prod");
    // The optional is dereferenced on the next line, so an empty one has to end the test here.
    ASSERT_TRUE(first);
    // Compared as paths, so the check goes by path elements and not by the raw characters.
    EXPECT_EQ(std::filesystem::path(*first), folder());
    EXPECT_EQ(TessalyPlatform::getFilesDir("dev"), first);
    EXPECT_FALSE(TessalyPlatform::isStoreApp());
}

TEST_F(FacadeTest, StoreUpdateCheckReplies)
{
    // A null reply means no update, and so does SUCCESS without the flag. A map without a status
    // is treated as an error, and missing texts get fixed placeholders. The error response takes
    // the message first and the code second; both are text, so swapping them would still compile.
    const std::vector<std::pair<ChannelValue, HasUpdatesAvailableOnStoreResponse>> cases{
        {ChannelValue(), HasUpdateAvailableOnStoreSuccessResponse{false}},
        {ChannelMap{{"status", "SUCCESS"}, {"hasUpdatesAvailable", true}}, HasUpdateAvailableOnStoreSuccessResponse{true}},
        {ChannelMap{{"status", "SUCCESS"}}, HasUpdateAvailableOnStoreSuccessResponse{false}},
        {ChannelMap{{"status", "ERROR"}, {"errorCode", "0x80070005"}, {"errorMessage", "Access is denied."}},
         HasUpdateAvailableOnStoreErrorResponse{"Access is denied.", "0x80070005"}},
        {ChannelMap{{"status", "ERROR"}},
         HasUpdateAvailableOnStoreErrorResponse{"error message not provided", "error code not provided"}},
        {ChannelMap{}, HasUpdateAvailableOnStoreErrorResponse{"error message not provided", "error code not provided"}},
    };
    for (const auto& [reply, expected] : cases) {
        plugin.answer("hasUpdatesAvailableOnStore", reply);
        EXPECT_EQ(runTask(TessalyPlatform::hasUpdatesAvailableOnStore()), expected) << toDebugString(reply);
    }
    // The call takes no arguments, and the plug-in must see null, not an empty map.
    EXPECT_EQ(plugin.argumentsOf("hasUpdatesAvailableOnStore").front(), ChannelValue());
}

// Covers the mapping from status text to response kind. Only FAILED carries a message and a code,
// again in that order.
TEST_F(FacadeTest, StoreUpdateInstallReplies)
{
    // The last four cases show the fallback: wrong case, a number in place of text, no status and
    // a null reply all give StoreUpdateUnknownStatus and never throw. Null thus differs from the
    // update check above, where it means no update.
    const std::vector<std::pair<ChannelValue, StoreUpdateResponse>> cases{
        {ChannelMap{{"status", "COMPLETED"}}, StoreUpdateCompleted{}},
        {ChannelMap{{"status", "CANCELED"}}, StoreUpdateCanceled{}},
        {ChannelMap{{"status", "ERROR_LOW_BATTERY"}}, StoreUpdateErrorLowBattery{}},
        {ChannelMap{{"status", "ERROR_WIFI_RECOMMENDED"}}, StoreUpdateErrorWifiRecommended{}},
        {ChannelMap{{"status", "ERROR_WIFI_REQUIRED"}}, StoreUpdateErrorWifiRequired{}},
        {ChannelMap{{"status", "OTHER_ERROR"}}, StoreUpdateOtherError{}},
        {ChannelMap{{"status", "UNKNOWN_STATUS"}}, StoreUpdateUnknownStatus{}},
        {ChannelMap{{"status", "NO_UPDATE_AVAILABLE"}}, StoreUpdateNoUpdateAvailable{}},
        {ChannelMap{{"status", "FAILED"}, {"errorCode", "0x8024402C"}, {"errorMessage", "offline"}},
         StoreUpdateFailed{"offline", "0x8024402C"}},
        {ChannelMap{{"status", "FAILED"}}, StoreUpdateFailed{"error message not provided", "error code not provided"}},
        {ChannelMap{{"status", "completed"}}, StoreUpdateUnknownStatus{}},
        {ChannelMap{{"status", 1}}, StoreUpdateUnknownStatus{}},
        {ChannelMap{}, StoreUpdateUnknownStatus{}},
        {ChannelValue(), StoreUpdateUnknownStatus{}},
    };
    for (const auto& [reply, expected] : cases) {
        plugin.answer("installStoreUpdate", reply);
        const StoreUpdateResponse response = runTask(TessalyPlatform::installWindowsStoreUpdate([](double) {}));
        EXPECT_EQ(response, expected) << toDebugString(reply) << " gave " << response.kindName();
    }
}

// The scripted handler plays a running install: it calls back into the app four times before it
// returns the final reply.
TEST_F(FacadeTest, StoreUpdateProgressReachesTheCallbackOnlyWhileTheInstallRuns)
{
    plugin.on("installStoreUpdate", [](const ChannelValue&, PluginMethodChannel& channel) {
        // These calls are sent from inside the handler, so they precede the COMPLETED reply on the
        // same channel.
        for (double progress : {0.0, 0.25, 0.5, 1.0}) channel.invokeMethod("storeUpdateProgress", progress);
        return MethodReply(MethodSuccess{ChannelMap{{"status", "COMPLETED"}}});
    });
    std::vector<double> seen;
    EXPECT_EQ(runTask(TessalyPlatform::installWindowsStoreUpdate([&](double p) { seen.push_back(p); })),
              StoreUpdateResponse(StoreUpdateCompleted{}));
    // Nothing is waited for after runTask, so all four values must have been delivered, in order,
    // by the time the install task ends.
    EXPECT_EQ(seen, (std::vector<double>{0.0, 0.25, 0.5, 1.0}));

    // A late progress call: the app answers it with nothing and the callback stays silent.
    EXPECT_EQ(plugin.callApp("storeUpdateProgress", 0.75), MethodReply(MethodSuccess{}));
    // Still the four values from the install; 0.75 would have been the fifth.
    EXPECT_EQ(seen.size(), 4u);
}

// Same rule as above on the failure path: the callback is let go even when the install ends with
// an exception, otherwise a later progress call would reach a caller that has already given up.
TEST_F(FacadeTest, AFailedInstallClearsThePendingCallbackBeforeTheErrorGoesOn)
{
    plugin.on("installStoreUpdate", [](const ChannelValue&, PluginMethodChannel& channel) {
        // One progress value is sent before the error, which proves that the callback was in place
        // when the failure came.
        channel.invokeMethod("storeUpdateProgress", 0.1);
        return MethodReply(MethodError{"TESSALY_NATIVE_CPP_EXCEPTION", "cpp_unknown_exception", {}});
    });
    std::vector<double> seen;
    EXPECT_THROW(runTask(TessalyPlatform::installWindowsStoreUpdate([&](double p) { seen.push_back(p); })),
                 PlatformChannelException);
    EXPECT_EQ(seen, std::vector<double>{0.1});

    // Later calls from the plug-in are answered with nothing and reach no callback.
    EXPECT_EQ(plugin.callApp("storeUpdateProgress", 0.9), MethodReply(MethodSuccess{}));
    // An unknown method gets the same empty success as a late progress call, not a not-implemented
    // reply.
    EXPECT_EQ(plugin.callApp("somethingElse", 1), MethodReply(MethodSuccess{}));
    EXPECT_EQ(seen.size(), 1u);
}

// Runs the same call against two implementations. The first succeeds although this test has stored
// nothing under that name, and the second refuses.
TEST_F(FacadeTest, BiometricKeyStoreOperationsNeedThePluginImplementation)
{
    EXPECT_TRUE(runTask(TessalyPlatform::deleteKeychainItem("vault1.PASSWORD", "prod")).success);
    // Unlike Impostor, the default implementation is accepted here. It replaces the shared
    // instance, so the next call no longer reaches the implementation used above.
    TessalyCorePlatform::setInstance(std::make_shared<MethodChannelTessalyCore>());
    EXPECT_THROW(runTask(TessalyPlatform::deleteKeychainItem("vault1.PASSWORD", "prod")), UnimplementedError);
}

}  // namespace
}  // namespace tessaly
