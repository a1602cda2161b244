/*
 * Exercises the request to rate the app and the message to support, each through its real story.
 * The rating tests replace the platform with functions over fixture fields and a fixed day, then
 * imitate successive runs of the app by resetting AppRating while the stored preferences stay. The
 * support tests send to a local server, then read back the bodies it received to check their
 * fields, the size of the logs and the absence of secrets. Both fixtures install process-wide
 * hooks and must take them down before the base fixture's own TearDown.
 */
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <qcorotimer.h>

#include "app_stories_fixture.h"
#include "core/json_read.h"
#include "core/uri.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/errors/sentry_error_reporter.h"
#include "platform/files/device_uuid_persistor.h"
#include "platform/http/proxied_request.h"
#include "platform/log/local_logger.h"
#include "platform/native/device_metadata_service.h"
#include "platform/settings/app_rating_persistor.h"
#include "state/app/loading_state.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "stories/support/app_rating.h"
#include "stories/support/contact_support_story.h"
#include "support/local_personal_server.h"
#include "support/run_task.h"
#include "vaults/setup/perso_vault_create_method.h"

namespace tessaly::testing {
namespace {

using namespace std::chrono_literals;

// Local, as the stored dates read back.
const DateTime kToday = DateTime::utc(2026, 6, 1, 9, 0).toLocal();
// Counted in hours so that a row can add 1h and step just past the thirty-day limit.
constexpr std::chrono::hours kDay{24};

// The parameters run in the opposite order to the fields: the aggregate takes the last request
// before the first check. Both are dates, so the compiler would not notice a swap. For example,
// prefs(40, 29 * kDay, 31 * kDay) means a first check 29 days ago and a last request 31 days ago.
AppRatingPrefs prefs(std::int64_t openings, std::chrono::hours firstCheckAgo, std::chrono::hours lastRequestAgo)
{
    return {openings, kToday - lastRequestAgo, kToday - firstCheckAgo};
}

TEST(RatingEligibility, Table)
{
    struct Row {
        AppRatingPrefs prefs;
        bool eligible;
    };
    // The rows after the first each fail on one condition while the others hold: five openings
    // where six are enough, then a first check 29 days old, then a last request 29 days old. The
    // final pair frames the limit: 30 days is refused, 30 days and one hour is accepted.
    const Row rows[] = {
        {prefs(6, 31 * kDay, 31 * kDay), true},
        {prefs(5, 31 * kDay, 31 * kDay), false},
        {prefs(40, 29 * kDay, 31 * kDay), false},
        {prefs(40, 31 * kDay, 29 * kDay), false},
        // Exactly thirty days is not yet before the threshold.
        {prefs(40, 30 * kDay, 31 * kDay), false},
        {prefs(40, 30 * kDay + 1h, 30 * kDay + 1h), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.prefs.nbOpenings);
        EXPECT_EQ(isEligibleForRating(row.prefs, kToday), row.eligible);
    }
}

class Rating : public AppStoriesTest {
protected:
    void SetUp() override
    {
        AppStoriesTest::SetUp();
        startRun(kToday);
    }
    void TearDown() override
    {
        // The functions installed by startRun capture this fixture, so they must be replaced
        // before it is destroyed.
        AppRating::resetForTesting(defaultAppRatingPlatform());
        AppStoriesTest::TearDown();
    }

    // A new run of the app on that day.
    void startRun(DateTime day)
    {
        // Resetting AppRating forgets what it knew of the current run, but the preferences kept by
        // AppRatingPersistor remain. That pair is what makes a new run, and the opening counts in
        // the tests depend on it.
        AppRatingPlatform platform;
        platform.canRateApp = [this] { return storeInstall; };
        platform.isReviewAvailable = [this]() -> QCoro::Task<bool> {
            if (!reviewFacility) throw std::runtime_error("review facility unreachable");
            co_return *reviewFacility;
        };
        platform.openStoreListing = [this]() -> QCoro::Task<> {
            ++listingsOpened;
            co_return;
        };
        // The day is captured by value, so the clock stands still for the whole run; moving to
        // another day takes another startRun.
        platform.now = [day] { return day; };
        AppRating::resetForTesting(std::move(platform));
    }

    // Asks with the given answer; answers whether the question came.
    bool request(std::optional<bool> answer)
    {
        // Stays false when the story ends without calling the function. The reference captured
        // below holds because runTask finishes the story before this method returns.
        bool asked = false;
        runTask(AppRating::storyRequestReviewOnce([&asked, answer](bool isPerso) -> QCoro::Task<std::optional<bool>> {
            asked = true;
            lastIsPerso = isPerso;
            co_return answer;
        }));
        return asked;
    }

    bool storeInstall = true;
    // Three states: available, unavailable, and empty, which makes isReviewAvailable throw as if
    // the facility could not be reached.
    std::optional<bool> reviewFacility = true;
    int listingsOpened = 0;
    // Static so that the question functions can write it without capturing the fixture. It
    // survives from one test to the next, so it means something only once a question has come.
    static inline bool lastIsPerso = false;
};

TEST_F(Rating, AskedOncePerRunWhenEligible)
{
    runTask(AppRatingPersistor::set(prefs(6, 31 * kDay, 31 * kDay)));
    // Later: the question may come again in this run.
    EXPECT_TRUE(request(std::nullopt));
    EXPECT_TRUE(request(std::nullopt));
    EXPECT_TRUE(lastIsPerso);
    // A yes opens the store listing and settles the matter for this run, so the request after it
    // is not asked, although postponed ones were.
    EXPECT_TRUE(request(true));
    EXPECT_EQ(listingsOpened, 1);
    EXPECT_FALSE(request(true));

    const AppRatingPrefs stored = runTask(AppRatingPersistor::get());
    // Six stored openings plus this run: the four requests above count as one opening.
    EXPECT_EQ(stored.nbOpenings, 7);
    EXPECT_EQ(stored.lastRequestDate, kToday);

    // The next runs within thirty days of the request stay quiet, and count.
    startRun(kToday + 29 * kDay);
    // The last request is now 29 days old, too recent to ask again, yet the run still raises the
    // count to 8.
    EXPECT_FALSE(request(true));
    startRun(kToday + 31 * kDay);
    EXPECT_TRUE(request(false));
    // A no settles the run just as a yes does.
    EXPECT_FALSE(request(false));
    // Seven after the first run, plus one for each of the two later runs, the quiet one included.
    EXPECT_EQ(runTask(AppRatingPersistor::get()).nbOpenings, 9);
    EXPECT_EQ(listingsOpened, 1);
    EXPECT_TRUE(reportContexts().empty());
}

TEST_F(Rating, FiveOpeningsAreNotEnough)
{
    runTask(AppRatingPersistor::set(prefs(5, 31 * kDay, 31 * kDay)));
    EXPECT_FALSE(request(true));
    // The run is judged on the five openings stored before it, and only then counted: the sixth is
    // saved, but it serves the next run.
    EXPECT_EQ(runTask(AppRatingPersistor::get()).nbOpenings, 6);
}

TEST_F(Rating, AnInstallerInstallIsNeverAsked)
{
    storeInstall = false;
    // SetUp began its run with storeInstall true; this one begins with the changed value.
    startRun(kToday);
    const AppRatingPrefs before = prefs(60, 90 * kDay, 90 * kDay);
    runTask(AppRatingPersistor::set(before));
    EXPECT_FALSE(request(true));
    // Equality of the whole record shows that such an install is not even counted: the openings
    // stay at 60 and neither date moves.
    EXPECT_EQ(runTask(AppRatingPersistor::get()), before);
}

TEST_F(Rating, AnUnreachableReviewFacilityIsAWarning)
{
    runTask(AppRatingPersistor::set(prefs(6, 31 * kDay, 31 * kDay)));
    reviewFacility.reset();
    EXPECT_FALSE(request(true));
    ASSERT_EQ(recorder().reports.size(), 1u);
    // The exception does not reach the caller: the request simply asks nothing, and the
    // initialisation reports the cause.
    EXPECT_EQ(recorder().reports[0].context, "AppRating._init");
    EXPECT_EQ(recorder().reports[0].level, ReportLevel::warning);
}

TEST_F(Rating, AProfessionalVaultIsAskedAsSuchAndOneQuestionAtATime)
{
    runTask(AppRatingPersistor::set(prefs(6, 31 * kDay, 31 * kDay)));
    addProVault(3, ProVaultConfig{"Bank", std::nullopt, std::nullopt});
    setCurrentVault(3, true);
    int asked = 0;
    // Keeps the question open for 20 ms, long enough for another request to arrive meanwhile. The
    // empty answer means later, so it leaves the run free to ask again.
    auto slowAnswer = [&asked](bool isPerso) -> QCoro::Task<std::optional<bool>> {
        ++asked;
        lastIsPerso = isPerso;
        co_await QCoro::sleepFor(20ms);
        co_return std::nullopt;
    };
    // Initialised beforehand so that the first request has no such work left between it and its
    // question.
    runTask(AppRating::_init());
    // Held without waiting, so that the next request meets a question still open and must return
    // without asking its own.
    auto first = AppRating::storyRequestReviewOnce(slowAnswer);
    runTask(AppRating::storyRequestReviewOnce(slowAnswer));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(lastIsPerso);
    // The first question has to close before the last request, which then may ask and brings the
    // count to two.
    runTask(std::move(first));
    runTask(AppRating::storyRequestReviewOnce(slowAnswer));
    EXPECT_EQ(asked, 2);
}

// Support requests reach the local personal server with what the app writes in its log.
class ContactSupport : public AppStoriesTest {
protected:
    void SetUp() override
    {
        AppStoriesTest::SetUp();
        m_nativePath.emplace();
        TessalyCryptographyV2::init();
        setOperatingSystemInfoReaderForTesting([] { return OperatingSystemInfo{"Debian GNU/Linux", "12", 6, 1, 0, "desk-7"}; });
        // The server comes first because the API registered next needs its base address.
        server.emplace();
        registerTessalyApi(std::make_shared<TessalyApi>("3.1.5", server->baseUrl()));
    }
    void TearDown() override
    {
        // The API is withdrawn before the server it points to goes away.
        registerTessalyApi(nullptr);
        server.reset();
        setOperatingSystemInfoReaderForTesting({});
        m_nativePath.reset();
        LocalLogger::setClockForTesting({});
        LocalLogger::resetForTesting();
        AppStoriesTest::TearDown();
    }

    // Sends and answers whether it succeeded (true), failed (false) or called nothing.
    std::optional<bool> send(std::optional<std::int64_t> vaultIndex)
    {
        // Stays empty if neither function is called, which tells a silent return apart from a
        // reported failure.
        std::optional<bool> outcome;
        runTask(storySendContactSupport({"user@example.org", "The app froze", "Frozen app",
                                         [&outcome] { outcome = false; }, [&outcome] { outcome = true; },
                                         vaultIndex}));
        EXPECT_FALSE(loadingStateNotifier().value().isLoading);
        return outcome;
    }

    // The bodies the server received.
    boost::json::array received() const
    {
        // The server is created anew for each test, so the list holds this test's requests alone.
        const TessalyApiResponse reply = runTask(
            ProxiedRequest::getForJSON(Uri::parse(server->baseUrl() + "/__test__/support-requests").value()));
        return json::read<json::Array>(json::parseObject(reply.body), "requests");
    }

    std::optional<LocalPersonalServer> server;

private:
    std::optional<PluginNativePath> m_nativePath;
};

TEST_F(ContactSupport, TheBodyDescribesTheDeviceAndTheVault)
{
    addUnlockedPersoVault(1, "sync-id-of-vault-1");
    addLockedPersoVault(2);
    addProVault(5, ProVaultConfig{"Banque Exemple", std::nullopt, std::nullopt}, "https://vault.banque.example");

    // One request for each situation: unlocked personal, locked personal, professional, and no
    // vault at all. The bodies are read below by this order.
    EXPECT_EQ(send(1), true);
    EXPECT_EQ(send(2), true);
    EXPECT_EQ(send(5), true);
    EXPECT_EQ(send(std::nullopt), true);

    const boost::json::array bodies = received();
    ASSERT_EQ(bodies.size(), 4u);
    const boost::json::object& first = bodies[0].as_object();
    std::vector<std::string> keys;
    // Boost.JSON iterates an object in insertion order, so comparing vectors checks the order of
    // the fields as well as their names.
    for (const auto& entry : first) keys.emplace_back(entry.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"appVersion", "isPro", "bankName", "serverUrl", "osFamily",
                                              "osNameAndVersion", "deviceType", "deviceName", "installType",
                                              "deviceUUID", "emailObject", "emailAddress", "emailMessage",
                                              "persoVaultUuid", "logs"}));
    EXPECT_EQ(first.at("isPro"), true);
    EXPECT_EQ(first.at("bankName"), nullptr);
    // The family does not follow the system information installed in SetUp, which names Debian;
    // the next field does, joining name, version and the numbers 6, 1, 0 into "12 (6.1.0)".
    EXPECT_EQ(first.at("osFamily"), "windows");
    EXPECT_EQ(first.at("osNameAndVersion"), "Debian GNU/Linux 12 (6.1.0)");
    EXPECT_EQ(first.at("deviceName"), "desk-7");
    EXPECT_EQ(first.at("installType"), "msi");
    EXPECT_EQ(first.at("deviceUUID"), boost::json::value(runTask(DeviceUUIDPersistor::get())));
    EXPECT_EQ(first.at("emailObject"), "Frozen app");
    EXPECT_EQ(first.at("emailAddress"), "user@example.org");
    EXPECT_EQ(first.at("emailMessage"), "The app froze");
    EXPECT_EQ(first.at("persoVaultUuid"), "sync-id-of-vault-1");
    EXPECT_TRUE(first.at("logs").is_object());

    // A locked personal vault has no identifier to give.
    EXPECT_EQ(bodies[1].at("persoVaultUuid"), nullptr);
    EXPECT_EQ(bodies[2].at("bankName"), "Banque Exemple");
    EXPECT_EQ(bodies[2].at("serverUrl"), "https://vault.banque.example");
    EXPECT_EQ(bodies[2].at("persoVaultUuid"), nullptr);
    EXPECT_EQ(bodies[3].at("serverUrl"), nullptr);
}

TEST_F(ContactSupport, ARefusalCallsTheFailureFunction)
{
    const Uri faults = Uri::parse(server->baseUrl() + "/__test__/faults").value();
    // Placed on the server rather than in the app, so the request really travels and fails on the
    // reply.
    boost::json::object fault{{"action", "error"}, {"status", 400}, {"endpoint", "contact-support"}};
    runTask(ProxiedRequest::postForJSON(faults, std::move(fault)));
    EXPECT_EQ(send(std::nullopt), false);
    // Nothing is reported: the form says it.
    EXPECT_TRUE(reportContexts().empty());
}

TEST_F(ContactSupport, TheLogsAreCutAtSixMebibytes)
{
    // Three earlier days of log, 3 MiB each, and today's.
    const std::string threeMiB(3 * 1024 * 1024, 'x');
    for (const char* day : {"2026-05-28", "2026-05-29", "2026-05-30"}) {
        // Each file opens with its own date, ten bytes that later show whether its beginning was
        // sent.
        writeFile(stored(std::string("local-") + day + ".log"), std::string(day) + threeMiB);
    }
    // Puts today's line in a fourth file, dated after the three large ones.
    LocalLogger::setClockForTesting([] { return DateTime::local(2026, 5, 31, 8, 0); });
    LocalLogger::write("today's line");
    EXPECT_EQ(send(std::nullopt), true);

    const boost::json::array bodies = received();
    const boost::json::object& logs = bodies.at(0).at("logs").as_object();
    std::size_t total = 0;
    for (const auto& [name, content] : logs) total += content.as_string().size();
    // The budget is filled exactly. With six mebibytes, 30 May takes 3,145,738 bytes, and 29 May
    // gets what that and today's log leave, under 3,145,718 bytes, so it is cut; nothing remains
    // for 28 May.
    EXPECT_EQ(total, LocalLogger::kLimitedReadBudget);
    EXPECT_EQ(logs.size(), 3u);
    EXPECT_FALSE(logs.contains("v6-local-2026-05-28.log"));
    // The oldest file sent keeps its end.
    const std::string_view cut = logs.at("v6-local-2026-05-29.log").as_string();
    EXPECT_LT(cut.size(), threeMiB.size());
    // The date stood at the very start of the file, so its absence shows that the cut fell on the
    // beginning.
    EXPECT_EQ(cut.find("2026-05-29"), std::string_view::npos);
}

TEST_F(ContactSupport, TheAttachedLogsHoldNoSecret)
{
    // The app's own reporter, which writes the local log.
    setErrorReporter(std::make_shared<SentryErrorReporter>());
    const std::string masterPassword = "Correct-Horse-Battery-91";
    const std::string accountPassword = "Tr0ub4dor&3-account";
    // The vault is created, synchronised, given a password and an account, then locked, so that
    // each secret passes through the app while the reporter is writing the log.
    auto vault = runTask(PersoVaultCreateMethod::createViriginVault({1, "Personal"}));
    vaultListOrchestrator().registerPersoVault(vault);
    setCurrentVault(1, false);
    runTask(vault->launchDeviceSynchro());
    runTask(vault->registerPassword(masterPassword));
    ASSERT_TRUE(runTask(vault->createInternetAccount("jane@example.org", "Mail", "private note", "0_0", accountPassword,
                                                     std::nullopt, {"https://mail.example.org"})));
    runTask(vault->launchDeviceSynchro());
    // Read before the lock, since a locked vault no longer gives its identifier.
    const std::string syncID = vault->syncID().value();
    runTask(vault->lock());

    ASSERT_EQ(send(1), true);
    const boost::json::object body = received().at(0).as_object();
    // Locked by now: no identifier.
    EXPECT_EQ(body.at("persoVaultUuid"), nullptr);
    std::string logs;
    for (const auto& [name, content] : body.at("logs").as_object()) logs += content.as_string();
    // Checked before the absences below, which an empty log would satisfy without proving
    // anything.
    EXPECT_NE(logs.find("storySendContactSupport"), std::string::npos) << "the log holds this run's lines";
    for (const std::string& secret : {masterPassword, accountPassword, std::string("private note"), syncID}) {
        EXPECT_EQ(logs.find(secret), std::string::npos) << secret;
    }
}

}  // namespace
}  // namespace tessaly::testing
