#include <cstdlib>
#include <string_view>

#include <gtest/gtest.h>

namespace tessaly {
namespace {

// Run through CTest, every case must get the whole environment the build gives it: a test that
// forgets its own data folder would otherwise write to the real home or reach the user's keyring.
TEST(TestEnvironment, EveryCaseRunsInUtcAwayFromTheUsersHomeAndKeyring)
{
    const auto value = [](const char* name) {
        const char* text = std::getenv(name);
        return std::string_view(text ? text : "");
    };
    // Started by hand rather than by CTest: nothing to check.
    if (value("QT_QPA_PLATFORM").empty()) GTEST_SKIP();
    EXPECT_EQ(value("QT_QPA_PLATFORM"), "offscreen");
    EXPECT_EQ(value("TZ"), "UTC");
    EXPECT_TRUE(value("XDG_DATA_HOME").ends_with("/test-data-home")) << value("XDG_DATA_HOME");
    EXPECT_EQ(value("TESSALY_KEYRING"), "off");
}

}  // namespace
}  // namespace tessaly
