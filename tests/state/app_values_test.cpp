/*
 * Checks the application's process-wide values: the loader, the synchronisation indicator and
 * lock, write-once flags, the biometry and jailbreak flags, the device identifier and the sorting
 * of errors into exceptions and faults. The state lives in globals, so many tests first bring it
 * to a known value, and some put it back at the end for the tests that follow. Asynchronous
 * functions return tasks, which runTask drives to their end, rethrowing what they throw. The lock
 * test instead starts several tasks side by side and looks at them while one is paused.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/async/shared_completion.h"
#include "platform/files/tessaly_files.h"
#include "platform/native/tessaly_core_platform.h"
#include "state/app/app_flags.h"
#include "state/app/exception_kind.h"
#include "state/app/loading_state.h"
#include "state/app/sync_lock.h"
#include "state/app/sync_state.h"
#include "state_fixture.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;

// Six calls follow the subscription and four reach the listener: hiding what is hidden and showing
// "a" a second time change nothing, while a new text, the loss of the text and the final hide each
// count as a change.
TEST(Loader, RepeatingACallNotifiesNobody)
{
    // The loader is shared by the whole process, so it is hidden before the subscription;
    // otherwise the next hide could itself be recorded as a change.
    hideLoader();
    std::vector<LoadingState> seen;
    auto subscription =
        loadingStateNotifier().subscribe([&] { seen.push_back(loadingStateNotifier().value()); });

    hideLoader();
    showLoader("a");
    showLoader("a");
    showLoader("b");
    showLoader();
    hideLoader();

    EXPECT_THAT(seen, ElementsAre(LoadingState{true, "a"}, LoadingState{true, "b"},
                                  LoadingState{true, std::nullopt}, LoadingState::hidden()));
    // The text takes part in the hash, not just the loading flag.
    EXPECT_NE(LoadingState({true, "a"}).hashCode(), LoadingState({true, "b"}).hashCode());
}

// Holds and the stories' show end in any order: the loader goes only when neither holds it.
TEST(Loader, HoldsAndTheStoriesHideOnlyWhatNoneStillShows)
{
    hideLoader();
    // A hold alone shows the loader without a text. It sits in a pointer so that it can end in the
    // middle of the scope, before the second hold does.
    auto hold = std::make_unique<LoaderHold>();
    EXPECT_EQ(loadingStateNotifier().value(), (LoadingState{true, std::nullopt}));
    showLoader("Saving");
    auto second = std::make_unique<LoaderHold>();
    // The first hold ends while both the story and the second hold still want the loader, so
    // neither visibility nor text may change.
    hold.reset();
    EXPECT_EQ(loadingStateNotifier().value(), (LoadingState{true, "Saving"})) << "the story's text stays";
    // The story's hide removes its text, but the second hold keeps the loader up, so the value
    // falls back to loading with no text.
    hideLoader();
    EXPECT_EQ(loadingStateNotifier().value(), (LoadingState{true, std::nullopt})) << "still held";
    second.reset();
    EXPECT_EQ(loadingStateNotifier().value(), LoadingState::hidden());

    showLoader();
    { LoaderHold during; }
    EXPECT_TRUE(loadingStateNotifier().value().isLoading) << "a hold's end leaves the story's loader";
    hideLoader();
}

TEST(SyncIndicator, StartsSuccessfulAndReadsAsItsName)
{
    EXPECT_EQ(synchronizationState().value(), SyncState::success);
    syncLoaderStart();
    EXPECT_EQ(toString(synchronizationState().value()), "SyncState.syncing");
    syncLoaderFailure();
    EXPECT_EQ(toString(synchronizationState().value()), "SyncState.failure");
    syncLoaderSuccess();
    EXPECT_EQ(toString(synchronizationState().value()), "SyncState.success");
}

TEST(SyncIndicator, ASavedChangeWhoseSynchronisationFailedEndsTheStoryInFailureUntilTheNextStart)
{
    // Within a story: its success shows the failure, which offers the retry.
    syncLoaderStart();
    // During a story this failure is only remembered: the indicator stays on syncing, and the
    // success that ends the story is turned into a failure.
    syncLoaderFailureOfSavedChange();
    EXPECT_EQ(synchronizationState().value(), SyncState::syncing);
    syncLoaderSuccess();
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
    // The retry starts afresh and succeeds.
    syncLoaderStart();
    syncLoaderSuccess();
    EXPECT_EQ(synchronizationState().value(), SyncState::success);
    // A story that failed forgets it for the next one.
    syncLoaderStart();
    syncLoaderFailureOfSavedChange();
    // Ending in failure uses up the remembered one. Were it kept, the success two calls later
    // would show failure again.
    syncLoaderFailure();
    syncLoaderStart();
    syncLoaderSuccess();
    EXPECT_EQ(synchronizationState().value(), SyncState::success);
    // Outside a story: shown at once.
    syncLoaderFailureOfSavedChange();
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
    syncLoaderSuccess();
}

// Three flows ask for the same lock while the first is paused inside it. The recorded events show
// both the order of the queue and that a nested entry by the holder does not join it.
TEST(SyncLock, WaitingFlowsAreServedInOrderAndTheHolderEntersAtOnce)
{
    std::vector<std::string> events;
    // Keeps the first flow inside the lock until the test completes it, which gives the other two
    // time to queue.
    SharedCompletion<> firstMayEnd;
    auto first = [&](SyncLockGuard& guard) -> QCoro::Task<> {
        events.push_back("first");
        co_await firstMayEnd.wait();
        auto nested = [&](SyncLockGuard&) -> QCoro::Task<> {
            events.push_back("first nested");
            co_return;
        };
        // Handing over the guard proves that the caller already holds the lock. With nullptr the
        // nested action would queue behind its own caller, which waits for it, and neither would
        // ever finish.
        co_await synchronizedOnSyncLock(&guard, nested);
    };
    auto later = [&](std::string name) {
        return [&events, name](SyncLockGuard&) -> QCoro::Task<> {
            events.push_back(name);
            co_return;
        };
    };
    // A coroutine lambda reads its captures through the closure object, not from its own frame.
    // Keeping the closures in named variables lets them outlive the tasks started from them.
    auto secondAction = later("second");
    auto thirdAction = later("third");

    // A task runs as soon as it is created, up to its first suspension. This one therefore takes
    // the lock and records "first" before the next line queues behind it.
    auto a = synchronizedOnSyncLock(nullptr, first);
    auto b = synchronizedOnSyncLock(nullptr, secondAction);
    // Entering through the lock itself joins the same queue as the free function.
    auto c = syncLock().synchronized(thirdAction);
    EXPECT_THAT(events, ElementsAre("first"));

    firstMayEnd.complete();
    // The last flow in the queue can finish only after the two before it, so running this one task
    // is enough to see all four events.
    runTask(std::move(c));
    EXPECT_THAT(events, ElementsAre("first", "first nested", "second", "third"));
    EXPECT_FALSE(syncLock().isLocked());
}

TEST(SyncLock, FailureReachesTheCallerAndReleasesTheLock)
{
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
    // exception is then stored in the task and surfaces when the task is awaited, not at the call.
    auto failing = [](SyncLockGuard&) -> QCoro::Task<> {
        throw std::runtime_error("synchronisation failed");
        co_return;
    };
    EXPECT_THROW(runTask(synchronizedOnSyncLock(nullptr, failing)), std::runtime_error);
    EXPECT_FALSE(syncLock().isLocked());

    // Entering through a guard that no longer holds the lock is a state error.
    SyncLockGuard released = runTask(syncLock().acquire());
    released.release();
    auto nothing = [](SyncLockGuard&) -> QCoro::Task<> { co_return; };
    EXPECT_THROW(runTask(synchronizedOnSyncLock(&released, nothing)), std::logic_error);
}

TEST(AppFlags, FlavourIsSetOnceAndReadOnlyAfterwards)
{
    // The flavour can be written once per process, so any earlier write must be undone before
    // reading an unset value can be tried.
    appFlavorValue().resetForTesting();
    try {
        appFlavor();
        // Reached only if the read did not throw. A try block is used because the message is
        // checked as well as the type.
        ADD_FAILURE() << "read before set";
    } catch (const LateInitializationError& error) {
        EXPECT_STREQ(error.what(), "Field 'appFlavor' has not been initialized.");
    }
    initAppFlavor();
    EXPECT_EQ(appFlavor(), AppFlavor::prod);
    EXPECT_EQ(toString(appFlavor()), "AppFlavor.prod");
    EXPECT_EQ(appFlavorName(AppFlavor::staging), "staging");
    try {
        // The second write is refused although it would store the same flavour again.
        initAppFlavor();
        ADD_FAILURE() << "second set";
    } catch (const LateInitializationError& error) {
        EXPECT_STREQ(error.what(), "Field 'appFlavor' has already been initialized.");
    }
}

TEST(AppFlags, PlatformChecksAnswerForThisDesktop)
{
    // The check writes its answer into a write-once value. Without this reset an earlier run would
    // make the first check below throw, as the second one is expected to.
    isIOS16OrLess().resetForTesting();
    EXPECT_FALSE(runTask(fetchIsChromeOS()));
    runTask(checkIOS16OrLess());
    EXPECT_FALSE(isIOS16OrLess().get());
    EXPECT_THROW(runTask(checkIOS16OrLess()), LateInitializationError);
    EXPECT_FALSE(forceUsingMasterPasswordNotifier().value());
}

// A platform whose Windows Hello availability the test chooses; nothing else is used.
class AvailabilityPlatform final : public TessalyCorePlatform {
public:
    explicit AvailabilityPlatform(BiometryAvailabilityStatus status)
        : TessalyCorePlatform(verificationToken()), m_status(status)
    {
    }
    std::optional<std::string> getFilesDir(std::string) override { return std::nullopt; }
    QCoro::Task<std::optional<ChannelMap>> sendNativeRequest(NativeRequestArguments) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::string> encryptToStringWithKey(std::string, Bytes) override { co_return ""; }
    QCoro::Task<DecryptionResult> decryptStringWithKey(std::string, Bytes) override
    {
        co_return DecryptionResult{};
    }
    QCoro::Task<> copySensitiveDataToClipboard(std::string, std::int32_t) override { co_return; }
    QCoro::Task<std::optional<std::string>> getDeviceType() override { co_return std::nullopt; }
    QCoro::Task<BiometryAvailabilityStatus> getBiometryAvailability() override
    {
        co_return BiometryAvailabilityStatus(m_status);
    }

private:
    BiometryAvailabilityStatus m_status;
};

TEST(AppFlags, BiometryIsAvailableOnlyWhenAvailableAndEnrolled)
{
    ScopedRecordingReporter reporter;
    // The platform instance is global, so the one in place is kept and put back after the loop.
    const auto previous = TessalyCorePlatform::instance();
    using S = BiometryAvailabilityStatus;
    for (const auto& [status, available] : std::vector<std::pair<S, bool>>{
             {S::availableAndEnrolled, true},
             {S::availableButNotEnrolled, false},
             {S::disabledByPolicy, false},
             {S::notAvailable, false}}) {
        TessalyCorePlatform::setInstance(std::make_shared<AvailabilityPlatform>(status));
        // The flag starts at the opposite of the expected answer, so a fetch that wrote nothing
        // would fail. For availableAndEnrolled it starts false and must become true.
        isBiometryAvailable = !available;
        runTask(fetchBiometryAvailability());
        EXPECT_EQ(isBiometryAvailable, available) << toString(status);
    }
    TessalyCorePlatform::setInstance(previous);
    isBiometryAvailable = false;
}

using DeviceUUIDTest = BusinessStateTest;

TEST_F(DeviceUUIDTest, IdentifierIsReadOnceAndKeptForTheRun)
{
    // An empty identifier makes init obtain one, whatever an earlier test left in this static.
    DeviceUUID::uuid.clear();
    runTask(DeviceUUID::init());
    const std::string first = DeviceUUID::uuid;
    // The usual text form of a UUID: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(first.size(), 36u);

    // The stream is a temporary, so the file is written and closed at the end of this statement.
    // The next init could therefore see "other" if it read the file again.
    std::ofstream(std::filesystem::path(dataFolder()) / "v6-uuid", std::ios::trunc) << "other";
    runTask(DeviceUUID::init());
    EXPECT_EQ(DeviceUUID::uuid, first);
    DeviceUUID::uuid.clear();
}

TEST_F(DeviceUUIDTest, JailbreakFlagStaysDown)
{
    // Raised first, so that the check below shows init lowering the flag and not merely leaving it
    // alone.
    Jailbroken::isJailbroken = true;
    runTask(Jailbroken::init());
    EXPECT_FALSE(Jailbroken::isJailbroken);
}

TEST(ExceptionKind, ProgrammingFaultsAreNotExceptions)
{
    EXPECT_TRUE(isException(std::make_exception_ptr(std::runtime_error("server down"))));
    EXPECT_FALSE(isException(std::make_exception_ptr(std::logic_error("fault"))));
    // bad_variant_access derives directly from std::exception, not from logic_error, so it has to
    // be recognised as a fault separately.
    EXPECT_FALSE(isException(std::make_exception_ptr(std::bad_variant_access())));
    // A thrown value outside the std::exception hierarchy does not count as an exception here, and
    // neither does an empty pointer.
    EXPECT_FALSE(isException(std::make_exception_ptr(42)));
    EXPECT_FALSE(isException(nullptr));
}

}  // namespace
}  // namespace tessaly::testing
