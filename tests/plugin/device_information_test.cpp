/*
 * Asks the plugin over its channel for the biometry availability and the device type, while scoped
 * replacements decide what the platform reports. Both methods answer with text even when the
 * platform query fails, so the app gets a value and no error reply.
 */
#include <gtest/gtest.h>

#include "plugin/winapi/analytics_info.h"
#include "plugin_test_support.h"

namespace tessaly::plugin {
namespace {

using namespace winapi;
using testing::pathOf;
using testing::PluginChannel;
using testing::ScriptedHelloDevice;

TEST(BiometryAvailability, MapsWhatTheDeviceReports)
{
    QTemporaryDir temporary;
    auto device = std::make_shared<ScriptedHelloDevice>(pathOf(temporary));
    const ScopedHelloDevice useDevice(device);
    PluginChannel plugin;
    // A busy device still counts as enrolled. The cast 9 checks that a number outside the listed
    // enumerators falls back to not_available.
    const std::pair<UserConsentVerifierAvailability, const char*> cases[] = {
        {UserConsentVerifierAvailability::Available, "available_and_enrolled"},
        {UserConsentVerifierAvailability::DeviceBusy, "available_and_enrolled"},
        {UserConsentVerifierAvailability::NotConfiguredForUser, "available_but_not_enrolled"},
        {UserConsentVerifierAvailability::DisabledByPolicy, "disabled_by_policy"},
        {UserConsentVerifierAvailability::DeviceNotPresent, "not_available"},
        {static_cast<UserConsentVerifierAvailability>(9), "not_available"},
    };
    for (const auto& [availability, text] : cases) {
        device->availability = availability;
        EXPECT_EQ(plugin.text("getBiometryAvailability"), text) << static_cast<int>(availability);
    }
    // A query that fails reads the same as a device that is not there.
    device->availabilityFails = true;
    EXPECT_EQ(plugin.text("getBiometryAvailability"), "not_available");
}

TEST(DeviceType, IsTheDeviceFamilyOrAFixedTextWhenItCannotBeRead)
{
    PluginChannel plugin;
    EXPECT_EQ(plugin.text("getDeviceType"), "Linux.Desktop");
    {
        // An empty family is passed on as it is; the fixed text is kept for a source that throws.
        const ScopedDeviceFamilySource empty([] { return std::string(); });
        EXPECT_EQ(plugin.text("getDeviceType"), "");
    }
    const ScopedDeviceFamilySource failing([]() -> std::string { throw std::runtime_error("no family"); });
    EXPECT_EQ(plugin.text("getDeviceType"), "Unknown windows device");
}

}  // namespace
}  // namespace tessaly::plugin
