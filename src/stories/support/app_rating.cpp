/*
 * Decides when to ask for a store rating and carries the request through. AppRating::_init counts
 * at most one opening per process in the stored preferences and settles whether a request is due;
 * storyRequestReviewOnce runs it first, puts the question through the callback it is given, and
 * opens the store listing on a yes. These steps share one RatingRun that lives as long as the
 * process.
 */
#include "stories/support/app_rating.h"

#include <chrono>
#include <utility>

#include "core/error_reporter_interface.h"
#include "platform/async/attempt.h"
#include "platform/async/frame_linkage.h"
#include "platform/native/open_url.h"
#include "platform/native/store_page.h"
#include "platform/native/tessaly_platform.h"
#include "state/vaults/current_vault.h"

namespace tessaly {
namespace {

constexpr std::chrono::seconds kRatingPause{2592000};

// platform must stay first: resetForTesting fills it by position and leaves the flags at their
// defaults.
struct RatingRun {
    AppRatingPlatform platform = defaultAppRatingPlatform();
    bool initialised = false;
    bool shouldRequest = false;
    bool requestInProgress = false;
};

RatingRun& run()
{
    static RatingRun state;
    return state;
}

QCoro::Task<bool> reviewAvailable()
{
    auto asking = attempt(run().platform.isReviewAvailable());
    const Attempt<bool> available = co_await asking;
    if (available.failed()) {
        errorReporter().reportException(available.failure(), "AppRating._init", {}, ReportLevel::warning);
        co_return false;
    }
    co_return available.value();
}

QCoro::Task<> countOpening()
{
    AppRatingPrefs prefs = co_await AppRatingPersistor::get();
    const DateTime now = run().platform.now();
    // Judged before the increment, so with a count starting at 0 the seventh opening is the first
    // that can qualify. The request date is stored as soon as one is due, even if the question is
    // never put.
    const bool eligible = isEligibleForRating(prefs, now);
    ++prefs.nbOpenings;
    if (eligible) prefs.lastRequestDate = now;
    co_await AppRatingPersistor::set(prefs);
    run().shouldRequest = eligible;
}

QCoro::Task<> requestReview(AskForRating ask)
{
    co_await AppRating::_init();
    RatingRun& state = run();
    if (!state.shouldRequest || state.requestInProgress) co_return;
    const auto& current = currentVault().value();
    const bool isPerso = !current || !current->isPro;
    state.requestInProgress = true;
    // Held as an attempt so that the flag is cleared before a failure is rethrown. A missing
    // answer leaves shouldRequest set, so the question can come again in this run.
    const Attempt<std::optional<bool>> answered = co_await attempt(ask(isPerso));
    state.requestInProgress = false;
    answered.rethrowIfFailed();
    const std::optional<bool> answer = answered.value();
    if (!answer) co_return;
    if (*answer) co_await run().platform.openStoreListing();
    run().shouldRequest = false;
}

}  // namespace

AppRatingPlatform defaultAppRatingPlatform()
{
    AppRatingPlatform platform;
    platform.canRateApp = [] { return TessalyPlatform::isStoreApp(); };
    // This platform's store offers no in-app review; its listing opens in the browser.
    platform.isReviewAvailable = []() -> QCoro::Task<bool> { co_return TessalyPlatform::isStoreApp(); };
    platform.openStoreListing = [] { return serviceOpenUrl(storePageUrl()); };
    platform.now = [] { return DateTime::now(); };
    return platform;
}

bool isEligibleForRating(const AppRatingPrefs& prefs, const DateTime& now)
{
    // Both dates must lie more than 30 days back (2592000 seconds).
    const DateTime threshold = now - kRatingPause;
    return prefs.nbOpenings > 5 && prefs.firstCheckDate.isBefore(threshold) && prefs.lastRequestDate.isBefore(threshold);
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> AppRating::_init()
{
    RatingRun& state = run();
    if (state.initialised) co_return;
    // Set before the first suspension, so an overlapping call cannot count the opening twice.
    state.initialised = true;
    if (!state.platform.canRateApp()) co_return;
    auto checking = reviewAvailable();
    if (!co_await std::move(checking)) co_return;
    co_await countOpening();
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<> AppRating::storyRequestReviewOnce(AskForRating ask)
{
    errorReporter().addLog("storyRequestReviewOnce");
    co_await attempt(requestReview(std::move(ask)), "AppRating.storyRequestReviewOnce");
}

QCoro::Task<> AppRating::storyOpenStore()
{
    errorReporter().addLog("storyOpenStore");
    co_await attempt(run().platform.openStoreListing(), "AppRating.storyOpenStore");
}

bool AppRating::shouldRequest()
{
    return run().shouldRequest;
}

// Stored preferences stay as they are; with initialised false again, the next _init can count
// another opening.
void AppRating::resetForTesting(AppRatingPlatform platform)
{
    run() = RatingRun{std::move(platform)};
}

}  // namespace tessaly
