#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "model/views/internet_account_state.h"
#include "platform/native/channel_exceptions.h"
#include "platform/native/legal_urls.h"
#include "platform/settings/secure_clipboard_pref_persistor.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/vaults/current_vault.h"
#include "stories/clipboard/clipboard_stories.h"
#include "stories/credentials/credential_stories.h"
#include "platform/native/desktop.h"
#include "support/run_task.h"
#include "tests/stories/connectors/partner_site.h"
#include "tests/stories/current_vault_fixture.h"

namespace tessaly {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::runTask;

// What the stories handed to the clipboard, the HTTP Basic probe and the desktop's opener.
struct Outside {
    struct Copy {
        std::string text;
        bool isSensitive;
        bool useSecureClipboard;
        friend bool operator==(const Copy&, const Copy&) = default;
    };
    std::vector<Copy> copies;
    std::vector<std::string> probes;
    std::vector<std::string> opened;
    bool asksBasic = false;
    std::exception_ptr openerFailure;
};

// The clipboard, the probe and the opener are
// stand-ins, the secure-clipboard preference is the vault's own setting.
class ClipboardStories : public testing::CurrentPersoVaultTest {
protected:
    void SetUp() override
    {
        CurrentPersoVaultTest::SetUp();
        m_savedHooks = clipboardStoryHooks();
        auto& hooks = clipboardStoryHooks();
        hooks.copy = [this](std::string text, bool isSensitive, bool useSecure) -> QCoro::Task<> {
            outside.copies.push_back({std::move(text), isSensitive, useSecure});
            co_return;
        };
        hooks.isHttpBasicUrl = [this](std::string address) -> QCoro::Task<bool> {
            outside.probes.push_back(address);
            co_return outside.asksBasic;
        };
        hooks.openExternally = [this](std::string address) -> QCoro::Task<> {
            if (outside.openerFailure) std::rethrow_exception(outside.openerFailure);
            outside.opened.push_back(std::move(address));
            co_return;
        };
    }

    void TearDown() override
    {
        clipboardStoryHooks() = m_savedHooks;
        CurrentPersoVaultTest::TearDown();
    }

    Outside outside;
    // The hooks as the stories install them.
    ClipboardStoryHooks m_savedHooks;
};

TEST_F(ClipboardStories, SensitiveCopiesFollowTheVaultsPreference)
{
    int successes = 0;
    auto copy = [&successes](std::optional<std::string> text, bool sensitive) {
        runTask(storyCopyToClipboard(
            {.text = std::move(text), .isSensitive = sensitive, .onSuccess = [&successes] { ++successes; }}));
    };
    copy(std::nullopt, true);
    EXPECT_EQ(successes, 0);
    EXPECT_THAT(outside.copies, IsEmpty());

    // On by default: the secure clipboard clears the copy after 45 seconds.
    copy("s3cret", true);
    runTask(SecureClipboardPrefPersistor::toggleSecureClipboard(0, false));
    // Off: kept (0 seconds).
    copy("s3cret", true);
    copy("ann@example.org", false);
    EXPECT_EQ(successes, 3);
    EXPECT_THAT(outside.copies, ElementsAre(Outside::Copy{"s3cret", true, true}, Outside::Copy{"s3cret", true, false},
                                            Outside::Copy{"ann@example.org", false, false}));
}

TEST_F(ClipboardStories, CopyFailureIsReported)
{
    clipboardStoryHooks().copy = [](std::string, bool, bool) -> QCoro::Task<> {
        throw std::runtime_error("clipboard busy");
        co_return;
    };
    int errors = 0;
    runTask(storyCopyToClipboard({.text = "x", .isSensitive = true, .onError = [&errors] { ++errors; }}));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(reportContexts(), std::vector<std::string>{"storyCopyToClipboard"});
}

struct LinkCase {
    const char* what;
    std::string url;
    bool asksBasic;
    // The user's answers: another scheme, HTTP Basic, credentials over http.
    bool confirmOther;
    bool confirmBasic;
    bool confirmInsecure;
    std::vector<std::string> opened;
    std::vector<std::string> probes;
    std::vector<std::string> asked;
    int successes;
    int errors;
};

TEST_F(ClipboardStories, OpeningAnAccountsLink)
{
    const auto account = std::make_shared<const InternetAccountState>(InternetAccountState::Fields{
        .id = "1", .name = "Site", .urls = {"https://site.example/home"}, .login = "ann", .password = "p@ss/1"});
    const std::vector<LinkCase> cases = {
        {"not an address", "site.example", false, true, true, true, {}, {}, {}, 0, 1},
        {"another scheme, declined",
         "file:///etc/passwd",
         false,
         false,
         true,
         true,
         {},
         {},
         {"other file:///etc/passwd"},
         0,
         0},
        {"another scheme, confirmed",
         "mailto:ann@site.example",
         false,
         true,
         true,
         true,
         {"mailto:ann@site.example"},
         {},
         {"other mailto:ann@site.example"},
         1,
         0},
        {"https without Basic",
         "https://site.example/a?b=c",
         false,
         true,
         true,
         true,
         {"https://site.example/a?b=c"},
         {"https://site.example/a?b=c"},
         {},
         1,
         0},
        {"Basic on the account's site, confirmed",
         "https://site.example/a?b=c",
         true,
         true,
         true,
         true,
         {"https://ann:p%40ss%2F1@site.example/a"},
         {"https://site.example/a?b=c"},
         {"basic site.example"},
         1,
         0},
        {"Basic on the account's site, declined",
         "https://site.example/a",
         true,
         true,
         false,
         true,
         {"https://site.example/a"},
         {"https://site.example/a"},
         {"basic site.example"},
         1,
         0},
        {"another site is never probed",
         "https://other.example/",
         true,
         true,
         true,
         true,
         {"https://other.example/"},
         {},
         {},
         1,
         0},
        {"http is never probed",
         "http://site.example/",
         true,
         true,
         true,
         true,
         {"http://site.example/"},
         {},
         {},
         1,
         0},
        {"credentials over http, declined",
         "http://u:p@site.example/",
         false,
         true,
         true,
         false,
         {},
         {},
         {"insecure"},
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        outside = {};
        outside.asksBasic = c.asksBasic;
        recorder().logs.clear();
        std::vector<std::string> asked;
        int successes = 0;
        int errors = 0;
        runTask(storyOpenAccountLink({.account = account,
                                      .url = c.url,
                                      .onSuccess = [&successes] { ++successes; },
                                      .onError = [&errors] { ++errors; },
                                      .confirmOtherScheme = [&asked, &c](std::string address) -> QCoro::Task<bool> {
                                          asked.push_back("other " + address);
                                          co_return c.confirmOther;
                                      },
                                      .confirmHttpBasic = [&asked, &c](std::string host) -> QCoro::Task<bool> {
                                          asked.push_back("basic " + host);
                                          co_return c.confirmBasic;
                                      },
                                      .confirmInsecureLink = [&asked, &c]() -> QCoro::Task<bool> {
                                          asked.push_back("insecure");
                                          co_return c.confirmInsecure;
                                      }}));
        EXPECT_EQ(outside.opened, c.opened);
        EXPECT_EQ(outside.probes, c.probes);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(successes, c.successes);
        EXPECT_EQ(errors, c.errors);
        EXPECT_FALSE(loadingStateNotifier().value().isLoading);
        EXPECT_EQ(synchronizationState().value(), SyncState::success);
        // An address that does not parse is refused before anything is logged.
        if (c.errors > 0) {
            EXPECT_THAT(recorder().logs, IsEmpty());
        }
        for (const auto& line : recorder().logs) {
            EXPECT_EQ(line.find("p@ss"), std::string::npos) << line;
            EXPECT_EQ(line.find("/a"), std::string::npos) << line;
            // Not even the host: the account is named by its identifier.
            EXPECT_EQ(line.find("site.example"), std::string::npos) << line;
        }
    }
    EXPECT_THAT(reportContexts(), IsEmpty());
}

TEST_F(ClipboardStories, OpenerRefusalIsNotReportedOtherFailuresAre)
{
    const auto account = std::make_shared<const InternetAccountState>(InternetAccountState::Fields{.id = "1"});
    int errors = 0;
    auto open = [&] {
        runTask(
            storyOpenAccountLink({.account = account, .url = "https://x.example", .onError = [&errors] { ++errors; }}));
    };
    outside.openerFailure = std::make_exception_ptr(PlatformChannelException("openUrl", std::string("refused")));
    open();
    EXPECT_THAT(reportContexts(), IsEmpty());
    outside.openerFailure = std::make_exception_ptr(std::runtime_error("broken"));
    open();
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(reportContexts(), std::vector<std::string>{"storyOpenAccountLink"});
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

TEST_F(ClipboardStories, ReleaseNotesOpenOnTheProductSite)
{
    testing::BrowserCatcher browser;
    int noBrowser = 0;
    storyOpenReleaseNotes([&noBrowser] { ++noBrowser; });
    runTask(storyOpenUrl("example.org/help"));
    EXPECT_THAT(browser.opened,
                ElementsAre(productWebsiteBaseUrl() + "resources/release-notes/app", "https://example.org/help"));
    EXPECT_EQ(noBrowser, 0);
    EXPECT_THAT(reportContexts(), IsEmpty());
}

// A program without a window has no desktop to open addresses with: the user is told there is no
// browser, and an account's link fails as a refused opening, which is not reported.
TEST_F(ClipboardStories, WithoutADesktopNothingOpens)
{
    setDesktop(nullptr);
    int noBrowser = 0;
    storyOpenReleaseNotes([&noBrowser] { ++noBrowser; });
    EXPECT_EQ(noBrowser, 1);

    clipboardStoryHooks().openExternally = m_savedHooks.openExternally;
    const auto account = std::make_shared<const InternetAccountState>(InternetAccountState::Fields{.id = "1"});
    int errors = 0;
    runTask(storyOpenAccountLink({.account = account, .url = "https://x.example", .onError = [&errors] { ++errors; }}));
    EXPECT_EQ(errors, 1);
    EXPECT_THAT(reportContexts(), IsEmpty());
}

TEST_F(ClipboardStories, PasswordHistoryAndRestore)
{
    int successes = 0;
    runTask(storyAddInternetAccount(
        {.name = "Mail", .login = "ann", .password = "pw-1", .callbacks = {.onSuccess = [&successes] {
                                                                 ++successes;
                                                             }}}));
    const std::string id = vault->unlockedState()->internetAccounts().back()->id();
    runTask(
        storyRestoreAccountPassword({.accountId = id, .password = "pw-2", .onSuccess = [&successes] { ++successes; }}));
    EXPECT_EQ(successes, 2);
    EXPECT_EQ(vault->unlockedState()->internetAccounts().back()->password(), "pw-2");
    std::vector<std::string> passwords;
    for (const auto& entry : storyGetPasswordHistory(id)) passwords.push_back(entry.password);
    EXPECT_THAT(passwords, ::testing::Contains("pw-1"));

    // Without a current vault nothing is edited, and the story still succeeds.
    const std::size_t sent = serverLog(*vault).size();
    currentVault().setValue(std::nullopt);
    runTask(
        storyRestoreAccountPassword({.accountId = id, .password = "pw-3", .onSuccess = [&successes] { ++successes; }}));
    EXPECT_EQ(successes, 3);
    EXPECT_EQ(serverLog(*vault).size(), sent);
    EXPECT_EQ(vault->unlockedState()->internetAccounts().back()->password(), "pw-2");
    EXPECT_THROW(storyGetPasswordHistory(id), std::logic_error);
}

}  // namespace
}  // namespace tessaly
