#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app_stories_fixture.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/app_version/app_version.h"
#include "platform/native/store_page.h"
#include "state/app/loading_state.h"
#include "stories/updates/app_update_stories.h"
#include "support/local_personal_server.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

struct Prompt {
    std::string currentVersion;
    std::string expectedVersion;
    bool isBlocking;
    friend bool operator==(const Prompt&, const Prompt&) = default;
};

AppVersionInformationsDto advertised(std::optional<std::string> newest, std::string minimum = "3.0.0",
                                     double intervalInMinutes = 720)
{
    AppVersionInformationsDto versions;
    versions.minimumAllowedAppVersion = std::move(minimum);
    versions.mostRecentVersionByPlatform = {{"android", "9.9.9"}, {"windows", std::move(newest)}};
    versions.appVersionCheckIntervalInMinutes = intervalInMinutes;
    return versions;
}

// The store, the installer and the browser as the update stories see them, recorded.
class AppUpdates : public AppStoriesTest {
protected:
    void SetUp() override
    {
        AppStoriesTest::SetUp();
        AppUpdatePlatform platform;
        platform.fetchAppVersionInformations = [this]() -> QCoro::Task<AppVersionInformationsDto> {
            ++fetches;
            if (!versions) throw std::runtime_error("unreachable");
            co_return AppVersionInformationsDto(*versions);
        };
        platform.isStoreApp = [this] { return storeApp; };
        platform.hasUpdatesAvailableOnStore = [this]() -> QCoro::Task<HasUpdatesAvailableOnStoreResponse> {
            co_return HasUpdatesAvailableOnStoreResponse(storeCheck);
        };
        platform.installWindowsStoreUpdate =
            [this](std::function<void(double)> onProgress) -> QCoro::Task<StoreUpdateResponse> {
            onProgress(0.25);
            onProgress(0.75);
            co_return StoreUpdateResponse(installResult);
        };
        platform.checkForMsiUpdates = [this]() -> QCoro::Task<> {
            ++msiChecks;
            if (msiFails) throw std::runtime_error("host gone");
            co_return;
        };
        platform.openUrl = [this](std::string url) -> QCoro::Task<> {
            opened.push_back(std::move(url));
            co_return;
        };
        platform.storePageDelay = std::chrono::milliseconds(0);
        setAppUpdatePlatform(std::move(platform));
        updateProgress().setValue(0.0);
    }
    void TearDown() override
    {
        AppUpdateStories::stopCheckingForAppUpdates();
        setAppUpdatePlatform(defaultAppUpdatePlatform());
        AppStoriesTest::TearDown();
    }

    // The prompts of this check; later ticks of the periodic check add theirs to `prompts`.
    std::vector<Prompt> check()
    {
        prompts.clear();
        runTask(AppUpdateStories::checkForAdvertizedAppUpdates(
            [this](std::string current, std::string expected, bool blocking) {
                prompts.push_back({current, expected, blocking});
            }));
        return prompts;
    }

    std::vector<Prompt> prompts;

    std::optional<AppVersionInformationsDto> versions = advertised("3.2.0");
    int fetches = 0;
    bool storeApp = true;
    HasUpdatesAvailableOnStoreResponse storeCheck = HasUpdateAvailableOnStoreSuccessResponse{true};
    StoreUpdateResponse installResult = StoreUpdateCompleted{};
    int msiChecks = 0;
    bool msiFails = false;
    std::vector<std::string> opened;
};

TEST_F(AppUpdates, VersionComparison)
{
    struct Row {
        std::string appVersion;
        std::optional<std::string> newest;
        std::vector<Prompt> prompts;
    };
    const std::vector<Row> rows = {
        {"3.1.5", "3.2.0", {{"3.1.5", "3.2.0", false}}},
        {"2.9.9", "3.2.0", {{"2.9.9", "3.0.0", true}}},
        {"3.2.0", "3.2.0", {}},
        {"3.3.0", "3.2.0", {}},
        // Suffixes and build numbers are not part of the comparison.
        {"3.1.5+42", "3.2.0", {{"3.1.5", "3.2.0", false}}},
        {"3.1.5-beta", "3.2.0", {{"3.1.5", "3.2.0", false}}},
        {"2.9.9-rc1", "3.2.0", {{"2.9.9", "3.0.0", true}}},
        // No version advertised for this platform.
        {"2.9.9", std::nullopt, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.appVersion);
        setAppVersionCacheForTesting(row.appVersion);
        versions = advertised(row.newest);
        EXPECT_EQ(check(), row.prompts);
    }
    EXPECT_TRUE(reportContexts().empty());
}

TEST_F(AppUpdates, AnUnreadableAppVersionEndsTheCheckWithAReport)
{
    setAppVersionCacheForTesting("dev");
    EXPECT_TRUE(check().empty());
    EXPECT_EQ(reportContexts(), std::vector<std::string>{"checkForAppUpdates"});
    // The next check is armed all the same.
    EXPECT_EQ(AppUpdateStories::periodicCheckInterval(), std::chrono::hours(12));
}

TEST_F(AppUpdates, AnOrganisationCanForbidThePrompt)
{
    addProVault(1, ProVaultConfig{"Bank", false, std::nullopt});
    EXPECT_EQ(check().size(), 1u);
    addProVault(2, ProVaultConfig{"Other bank", true, std::nullopt});
    EXPECT_TRUE(check().empty());
    EXPECT_EQ(fetches, 1);
}

TEST_F(AppUpdates, UnreachableServerMeansNoPromptAndAnotherTryInSixHours)
{
    versions.reset();
    EXPECT_TRUE(check().empty());
    EXPECT_EQ(AppUpdateStories::periodicCheckInterval(), std::chrono::hours(6));
    EXPECT_TRUE(reportContexts().empty());

    versions = advertised("3.2.0", "3.0.0", 1.5);
    EXPECT_EQ(check().size(), 1u);
    EXPECT_EQ(AppUpdateStories::periodicCheckInterval(), std::chrono::seconds(90));

    AppUpdateStories::stopCheckingForAppUpdates();
    EXPECT_EQ(AppUpdateStories::periodicCheckInterval(), std::nullopt);
}

TEST_F(AppUpdates, EachTickChecksAgainWithTheSameCallback)
{
    versions = advertised("3.2.0", "3.0.0", 0);
    EXPECT_EQ(check().size(), 1u);
    spinUntil([&] { return fetches >= 3; });
    EXPECT_EQ(prompts.size(), static_cast<std::size_t>(fetches));
    AppUpdateStories::stopCheckingForAppUpdates();
    const int afterStop = fetches;
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(fetches, afterStop);
}

TEST_F(AppUpdates, StoreResultsBecomeEndStatuses)
{
    struct Row {
        StoreUpdateResponse result;
        UpdateEndStatus status;
        std::vector<std::string> reports;
    };
    const std::vector<Row> rows = {
        {StoreUpdateCompleted{}, UpdateEndStatus::updateSuccess, {}},
        // The user's cancellation is not a successful update.
        {StoreUpdateCanceled{}, UpdateEndStatus::updateCancelled, {}},
        {StoreUpdateErrorLowBattery{}, UpdateEndStatus::abortedLowBattery, {}},
        {StoreUpdateErrorWifiRecommended{}, UpdateEndStatus::abortedUseWifi, {}},
        {StoreUpdateErrorWifiRequired{}, UpdateEndStatus::abortedUseWifi, {}},
        {StoreUpdateFailed{"disk full", "0x80070070"}, UpdateEndStatus::updateError,
         {"TessalyPlatform.installWindowsStoreUpdate"}},
        {StoreUpdateNoUpdateAvailable{}, UpdateEndStatus::updateError, {}},
        {StoreUpdateOtherError{}, UpdateEndStatus::updateError, {}},
        {StoreUpdateUnknownStatus{}, UpdateEndStatus::updateError, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.result.kindName());
        recorder().reports.clear();
        opened.clear();
        installResult = row.result;
        std::vector<UpdateEndStatus> ends;
        int starts = 0;
        runTask(AppUpdateStories::doUpdate([&](UpdateEndStatus status) { ends.push_back(status); },
                                           [&] { ++starts; }));
        EXPECT_EQ(ends, std::vector<UpdateEndStatus>{row.status});
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(updateProgress().value(), 0.75);
        EXPECT_EQ(reportContexts(), row.reports);
        EXPECT_FALSE(loadingStateNotifier().value().isLoading);
        // Whatever the result, the store page follows.
        spinUntil([&] { return opened.size() == 1; });
        EXPECT_EQ(opened[0], storePageUrl());
    }
    EXPECT_EQ(msiChecks, 0);
}

TEST_F(AppUpdates, WithoutStoreUpdateTheStorePageOpens)
{
    storeCheck = HasUpdateAvailableOnStoreSuccessResponse{false};
    bool ended = false;
    runTask(AppUpdateStories::doUpdate([&](UpdateEndStatus) { ended = true; }, [] {}));
    EXPECT_EQ(opened, std::vector<std::string>{storePageUrl()});
    EXPECT_FALSE(ended);

    opened.clear();
    storeCheck = HasUpdateAvailableOnStoreErrorResponse{"store offline", "0x1"};
    EXPECT_EQ(runTask(AppUpdateStories::_hasWindowsStoreUpdate()), UpdateCheckResult::error);
    runTask(AppUpdateStories::doUpdate([&](UpdateEndStatus) { ended = true; }, [] {}));
    EXPECT_EQ(opened, std::vector<std::string>{storePageUrl()});
    EXPECT_FALSE(ended);
    ASSERT_EQ(recorder().reports.size(), 2u);
    EXPECT_EQ(recorder().reports[0].context, "TessalyPlatform.hasWindowsStoreUpdate");
    EXPECT_EQ(recorder().reports[0].message, "MicrosoftStoreError 0x1: store offline");
}

TEST_F(AppUpdates, AnInstallerInstallAsksTheHost)
{
    storeApp = false;
    bool ended = false;
    runTask(AppUpdateStories::doUpdate([&](UpdateEndStatus) { ended = true; }, [] {}));
    EXPECT_EQ(msiChecks, 1);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(opened.empty());

    int errors = 0;
    runTask(AppUpdateStories::checkForMsiOrStoreUpdateOnWindows([&] { ++errors; }));
    EXPECT_EQ(msiChecks, 2);
    EXPECT_EQ(errors, 0);

    msiFails = true;
    runTask(AppUpdateStories::checkForMsiOrStoreUpdateOnWindows([&] { ++errors; }));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(reportContexts(), std::vector<std::string>{"checkForMsiOrStoreUpdateOnWindows"});
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);

    storeApp = true;
    runTask(AppUpdateStories::checkForMsiOrStoreUpdateOnWindows([&] { ++errors; }));
    EXPECT_EQ(opened, std::vector<std::string>{storePageUrl()});
}

// An update that ends lets go of everything it was handed: its callbacks, and whatever they hold.
TEST_F(AppUpdates, AnEndedUpdateLetsGoOfItsCallbacks)
{
    struct Row {
        const char* path;
        bool storeApp;
        HasUpdatesAvailableOnStoreResponse storeCheck;
    };
    const std::vector<Row> rows = {
        {"installer", false, HasUpdateAvailableOnStoreSuccessResponse{true}},
        {"store update", true, HasUpdateAvailableOnStoreSuccessResponse{true}},
        {"store page", true, HasUpdateAvailableOnStoreSuccessResponse{false}},
        {"store check refused", true, HasUpdateAvailableOnStoreErrorResponse{"store offline", "0x1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        storeApp = row.storeApp;
        storeCheck = row.storeCheck;
        auto held = std::make_shared<int>(0);
        const std::weak_ptr<int> watch = held;
        runTask(AppUpdateStories::doUpdate([held](UpdateEndStatus) {}, [held] {}));
        held.reset();
        EXPECT_TRUE(watch.expired());
    }
}

TEST(StorePage, TheStoreIdentifierIsASetting)
{
    const char* saved = std::getenv("TESSALY_STORE_PRODUCT_ID");
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::unsetenv("TESSALY_STORE_PRODUCT_ID");
    EXPECT_EQ(storePageUrl(), "https://apps.microsoft.com/detail/9ntessalyapp");
    ::setenv("TESSALY_STORE_PRODUCT_ID", "9abc/../x?y", 1);
    EXPECT_EQ(storeProductId(), "9abc/../x?y");
    EXPECT_EQ(storePageUrl(), "https://apps.microsoft.com/detail/9abc%2F..%2Fx%3Fy");
    if (previous) {
        ::setenv("TESSALY_STORE_PRODUCT_ID", previous->c_str(), 1);
    } else {
        ::unsetenv("TESSALY_STORE_PRODUCT_ID");
    }
}

// The advertised versions as the local personal server publishes them.
class AppUpdatesFromTheServer : public AppStoriesTest {
protected:
    void TearDown() override
    {
        AppUpdateStories::stopCheckingForAppUpdates();
        registerTessalyApi(nullptr);
        AppStoriesTest::TearDown();
    }
};

TEST_F(AppUpdatesFromTheServer, ThePromptFollowsWhatTheServerAdvertises)
{
    QTemporaryDir configFolder;
    const std::string config = configFolder.filePath("config.json").toStdString();
    std::ofstream(config) << R"({"minimumAllowedAppVersion": "3.0.0",
        "mostRecentVersionByPlatform": {"windows": "3.2.0", "android": "4.0.0"},
        "appVersionCheckIntervalInMinutes": 30})";
    const PluginNativePath nativePath;
    const LocalPersonalServer server({"--config", config});
    registerTessalyApi(std::make_shared<TessalyApi>("3.1.5", server.baseUrl()));

    std::vector<Prompt> prompts;
    runTask(AppUpdateStories::checkForAdvertizedAppUpdates(
        [&prompts](std::string current, std::string expected, bool blocking) {
            prompts.push_back({current, expected, blocking});
        }));
    EXPECT_EQ(prompts, (std::vector<Prompt>{{"3.1.5", "3.2.0", false}}));
    EXPECT_EQ(AppUpdateStories::periodicCheckInterval(), std::chrono::minutes(30));
    EXPECT_TRUE(reportContexts().empty());
}

}  // namespace
}  // namespace tessaly::testing
