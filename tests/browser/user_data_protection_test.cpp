/*
 * Checks that secrets are sealed with a key file in the data folder, that a cached session whose
 * secret will not open is dropped with a report while its neighbour loads, and that an address in
 * the forwarding page is escaped for the place it lands in. The sealing and cache tests share a
 * fixture that readies the data folder and then the cryptography; the page test needs neither.
 */
#include <gtest/gtest.h>

#include "browser/pairing/quick_mode_cache.h"
#include "browser/pairing/setup_page_opener.h"
#include "browser/pairing/user_data_protection.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "support/data_folder_fixture.h"
#include "support/recording_error_reporter.h"

namespace tessaly::testing {
namespace {

class UserDataProtectionTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        TessalyCryptographyV2::init();
    }
};

TEST_F(UserDataProtectionTest, ProtectedValuesOpenOnlyWithTheUsersKey)
{
    const std::string secret = "c2XikbK3JZpnkCZwzBYmhjJwQJBcCRVqKYS7fRNzGH==";
    const std::string sealed = UserDataProtection::protect(secret);
    EXPECT_TRUE(sealed.starts_with("protected:formatK002-"));
    EXPECT_EQ(sealed.find(secret), std::string::npos);
    EXPECT_EQ(UserDataProtection::unprotect(sealed), secret);
    EXPECT_EQ(permissionsOf(stored("user-protection.key")),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A plain Base64 value is not in protected form.
    EXPECT_EQ(UserDataProtection::unprotect(secret), std::nullopt);

    std::string altered = sealed;
    // 'A' becomes 'B' and anything else 'A', so the character is sure to change while prefix and
    // length stay.
    altered[altered.size() - 3] = altered[altered.size() - 3] == 'A' ? 'B' : 'A';
    try {
        UserDataProtection::unprotect(altered);
        ADD_FAILURE() << "an altered value opened";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).find(secret), std::string::npos);
    }

    // The same text opened above; without the key file it must throw, since nullopt is kept for
    // text not in protected form.
    std::filesystem::remove(stored("user-protection.key"));
    EXPECT_THROW(UserDataProtection::unprotect(sealed), std::runtime_error);
}

TEST_F(UserDataProtectionTest, CachedSessionThatDoesNotOpenIsLeftOutAfterAReport)
{
    ScopedRecordingReporter recorder;
    BrowserExtensionQuickModeCache cache{50000, {{"a", "AAAA", BrowserApp::brave}, {"b", "BBBB", BrowserApp::tor}}};
    boost::json::object stored = cache.toJson();
    auto& sessions = stored["authorizedSessions"].as_array();
    // Session a now has the prefix without text that protect() made; b stays as toJson() wrote it.
    sessions[0].as_object()["secretKeyBase64"] = "protected:formatK002-AAAA-BBBB";

    const BrowserExtensionQuickModeCache read = BrowserExtensionQuickModeCache::fromJson(stored);
    ASSERT_EQ(read.authorizedSessions.size(), 1u);
    EXPECT_EQ(read.authorizedSessions[0].sessionId, "b");
    EXPECT_EQ(read.authorizedSessions[0].secretKeyBase64, "BBBB");
    EXPECT_EQ(read.authorizedSessions[0].browser, BrowserApp::tor);
    ASSERT_EQ(recorder->reports.size(), 1u);
    EXPECT_EQ(recorder->reports[0].context, "BrowserExtensionUnsafeConfigPersistor.getCache");
}

TEST(ForwardingPage, AddressCannotLeaveItsPlaces)
{
    const std::string html = forwardingPageHtml("https://app.example/x?a=1&b=\"</script><script>alert(1)");
    EXPECT_EQ(html.find("</script><script>alert"), std::string::npos);
    // In the attribute the ampersand, quote and angle brackets become entities; in the script
    // string below, the ampersand stays and the others get backslash escapes.
    EXPECT_NE(html.find("content=\"0;url=https://app.example/x?a=1&amp;b=&quot;&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(html.find("window.location.replace(\"https://app.example/x?a=1&b=\\\"\\u003c/script\\u003e"),
              std::string::npos);
}

}  // namespace
}  // namespace tessaly::testing
