/*
 * Writes the quick set-up cache, a port with its authorised sessions, and reads it back under two
 * protections: with the keyring a channel key is stored sealed, without it as plain text. The raw
 * stored JSON is inspected beside the value read, because a round trip alone would not show how
 * the key was kept. The protection depends on an environment variable and is held between calls,
 * so it must be reset around each change. A separate test checks how the forwarding page escapes
 * the address it is given.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "browser/pairing/quick_mode_cache.h"
#include "browser/pairing/setup_page_opener.h"
#include "core/json_read.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/protection/user_protection.h"
#include "platform/settings/simple_storage.h"
#include "support/data_folder_fixture.h"
#include "support/private_secret_service.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "ui/desktop/toolkit_desktop.h"

namespace tessaly::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr const char* kChannelKey = "q83vEjRWeJCrze8SNFZ4kKvN7xI0VniQq83vEjRWeJA=";

// The protection is chosen afresh from the environment each test sets.
class QuickModeCacheTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        TessalyCryptographyV2::init();
        m_previousSetting = qgetenv("TESSALY_KEYRING");
        installToolkitDesktop();
        // Drops a protection chosen by an earlier test. It is chosen again on first use, so a test
        // has to set the variable before it touches the cache.
        UserProtection::resetForTesting();
    }
    void TearDown() override
    {
        UserProtection::resetForTesting();
        qputenv("TESSALY_KEYRING", m_previousSetting);
        DataFolderTest::TearDown();
    }

    // Reads the JSON as it lies in storage, without opening the keys. The result is dereferenced
    // unchecked, so a cache must have been written first.
    static boost::json::object storedCache()
    {
        return *runTask(SimpleStorage::get<json::Object>(BrowserExtensionUnsafeConfigPersistor::kKey));
    }
    static std::string storedKey(std::size_t session)
    {
        return std::string(storedCache().at("authorizedSessions").as_array().at(session).at("secretKeyBase64").as_string());
    }

private:
    QByteArray m_previousSetting;
};

TEST_F(QuickModeCacheTest, ChannelKeysAreSealedUnderTheKeyringAndReadBack)
{
    qunsetenv("TESSALY_KEYRING");
    const PrivateSecretService secretService;
    // Reset again now that the private secret service is running, so that the choice is made with
    // it in reach.
    UserProtection::resetForTesting();
    // Asserted, not merely expected: in another mode the checks below would say nothing about
    // sealing.
    ASSERT_EQ(UserProtection::instance().mode(), UserProtection::Mode::Keyring);

    runTask(BrowserExtensionUnsafeConfigPersistor::setCache(50000, {{"a", kChannelKey, BrowserApp::brave}}));

    EXPECT_THAT(storedKey(0), StartsWith("tessaly-keyring:1:"));
    EXPECT_THAT(storedKey(0), Not(HasSubstr(kChannelKey)));
    const auto read = runTask(BrowserExtensionUnsafeConfigPersistor::getCache());
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (BrowserExtensionQuickModeCache{50000, {{"a", kChannelKey, BrowserApp::brave}}}));
}

TEST_F(QuickModeCacheTest, SessionWhoseKeyDoesNotOpenIsLeftOutAfterAReportAndPlainKeysAreRead)
{
    qputenv("TESSALY_KEYRING", "off");
    ScopedRecordingReporter recorder;
    runTask(BrowserExtensionUnsafeConfigPersistor::setCache(
        50000, {{"a", "AAAA", BrowserApp::brave}, {"b", "BBBB", BrowserApp::tor}}));
    // Without the keyring a key is kept as it is, as an earlier cache held it.
    EXPECT_EQ(storedKey(1), "BBBB");
    boost::json::object stored = storedCache();
    // Session 0 now claims to be sealed, by its prefix, but what follows is no sealed key. Session
    // 1 stays plain, so one read meets both kinds.
    stored["authorizedSessions"].as_array()[0].as_object()["secretKeyBase64"] = "tessaly-keyring:1:AAAA";
    runTask(SimpleStorage::set(BrowserExtensionUnsafeConfigPersistor::kKey, boost::json::value(stored)));

    const auto read = runTask(BrowserExtensionUnsafeConfigPersistor::getCache());
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (BrowserExtensionQuickModeCache{50000, {{"b", "BBBB", BrowserApp::tor}}}));
    // One report for the one key that did not open; the other session is still returned.
    ASSERT_EQ(recorder->reports.size(), 1u);
    EXPECT_EQ(recorder->reports[0].context, "BrowserExtensionUnsafeConfigPersistor.getCache");
}

TEST(ForwardingPage, AddressCannotLeaveItsPlaces)
{
    // The address tries to end both places it is written to: the quote would close the attribute
    // or the script's text, and the closing tag would end the script.
    const std::string html = forwardingPageHtml("https://app.example/x?a=1&b=\"</script><script>alert(1)");
    EXPECT_EQ(html.find("</script><script>alert"), std::string::npos);
    EXPECT_NE(html.find("content=\"0;url=https://app.example/x?a=1&amp;b=&quot;&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(html.find("window.location.replace(\"https://app.example/x?a=1&b=\\\"\\u003c/script\\u003e"),
              std::string::npos);
}

}  // namespace
}  // namespace tessaly::testing
