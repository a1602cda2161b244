#pragma once

#include <functional>
#include <optional>

#include <qcorotask.h>

#include "core/date_time.h"
#include "platform/settings/app_rating_persistor.h"

namespace tessaly {

// The question of the rating prompt: true rates now, false never in this run, null later.
using AskForRating = std::function<QCoro::Task<std::optional<bool>>(bool isPerso)>;

// What the rating reaches outside the app; the defaults are the platform's.
struct AppRatingPlatform {
    // Store installs only.
    std::function<bool()> canRateApp;
    // Whether the store's review facility can be used now.
    std::function<QCoro::Task<bool>()> isReviewAvailable;
    // Opens the product's listing in the store.
    std::function<QCoro::Task<>()> openStoreListing;
    std::function<DateTime()> now;
};
AppRatingPlatform defaultAppRatingPlatform();

// Whether these stored preferences make the user eligible at `now`: more than five openings and
// both dates more than 30 days ago.
bool isEligibleForRating(const AppRatingPrefs& prefs, const DateTime& now);

// The store rating request, asked at most once per run to users who have used the app for a
// while.
class AppRating {
public:
    AppRating() = delete;

    // Once per run: counts this run's opening and decides whether to ask.
    static QCoro::Task<> _init();
    // Asks when this run decided so and no question is open; isPerso is false only when the
    // current vault is professional. Failures are reported ("AppRating.storyRequestReviewOnce").
    static QCoro::Task<> storyRequestReviewOnce(AskForRating ask);
    // Failures are reported ("AppRating.storyOpenStore").
    static QCoro::Task<> storyOpenStore();

    static bool shouldRequest();

    // Tests only: a new run with this platform.
    static void resetForTesting(AppRatingPlatform platform);
};

}  // namespace tessaly
