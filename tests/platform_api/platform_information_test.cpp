/*
 * Checks what the program reports about its surroundings: the personal server address, the
 * platform name and the app version. All of them rest on state shared by the whole process, namely
 * an environment variable, the installed platform abstracter, and Qt's application version with a
 * cache beside it. So the tests restore or clear what they set before they end, and a new test
 * here has to do the same.
 */
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/api/personal/personal_server_url.h"
#include "platform/app_version/app_version.h"
#include "platform/errors/error_reporting_configuration.h"
#include "platform/platform_name/platform_name.h"

namespace tessaly::testing {
namespace {

// Sets or unsets a variable for one scope and puts the earlier state back in the destructor. The
// name is kept as a pointer, so it must outlive the object, as the string literals used here do.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value) : m_name(name)
    {
        // Copied before the change below, because setenv may invalidate the text that getenv
        // points to.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment()
    {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(PersonalServerUrl, ConfiguredByTheEnvironmentWithACompiledDefault)
{
    const struct {
        std::optional<std::string> configured;
        std::string expected;
    } cases[] = {
        {std::nullopt, std::string(kDefaultPersonalServerUrl)},
        {"  ", std::string(kDefaultPersonalServerUrl)},
        {" http://127.0.0.1:8123/ ", "http://127.0.0.1:8123"},
        {"https://staging.example", "https://staging.example"},
    };
    for (const auto& c : cases) {
        const ScopedEnvironment environment("TESSALY_PERSONAL_SERVER_URL", c.configured);
        EXPECT_EQ(personalServerBaseUrl(), c.expected) << c.configured.value_or("unset");
    }
    const ScopedEnvironment environment("TESSALY_PERSONAL_SERVER_URL", "http://127.0.0.1:8123");
    EXPECT_EQ(ErrorReportingConfiguration::fromEnvironment().productServerDomain, "127.0.0.1")
        << "error reporting knows the same server";
}

TEST(PlatformName, WindowsUnlessAnotherPlatformStandsIn)
{
    EXPECT_EQ(PlatformName::getCurrent(), "windows");

    class OtherPlatform final : public AbstractPlatform {
    public:
        std::string operatingSystem() const override { return "linux"; }
    };
    PlatformName::setPlatformAbstracter(std::make_shared<OtherPlatform>());
    EXPECT_EQ(PlatformName::getCurrent(), "linux");
    PlatformName::setPlatformAbstracter(nullptr);
    EXPECT_EQ(PlatformName::getCurrent(), "windows");
}

TEST(AppVersion, CachedOnceWithoutBuildNumberAndReadAgainWithIt)
{
    const QString previous = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion("7.5.0+381");
    initAppVersionCache();
    // The cached form stops before the plus sign.
    EXPECT_EQ(appVersionCache(), "7.5.0");
    EXPECT_EQ(getAppVersionWithBuildNumber(), "7.5.0+381");

    QCoreApplication::setApplicationVersion("7.6.0+400");
    EXPECT_EQ(appVersionCache(), "7.5.0") << "kept for the whole run";
    EXPECT_EQ(getAppVersionWithBuildNumber(), "7.6.0+400");

    setAppVersionCacheForTesting(std::nullopt);
    QCoreApplication::setApplicationVersion(previous);
}

}  // namespace
}  // namespace tessaly::testing
