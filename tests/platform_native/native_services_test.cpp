/*
 * Checks that a NativeServices object and the registered facade share one lifetime. Building the
 * object loads the plug-in and installs the Windows facade; destroying it brings back the state in
 * which native calls throw. The dynamic type of TessalyCorePlatform::instance() tells the two
 * states apart.
 */
#include <gtest/gtest.h>

#include "core/unimplemented_error.h"
#include "host/plugin_loader.h"
#include "native_fixture.h"
#include "platform/crypto/safari_compatible_cryptography.h"
#include "platform/native/native_services.h"
#include "platform/native/tessaly_core_platform.h"
#include "platform/native/tessaly_core_windows.h"
#include "platform/native/tessaly_platform.h"
#include "support/run_task.h"

namespace tessaly {
namespace {

using testing::runTask;

using NativeServicesTest = testing::NativeTest;

TEST_F(NativeServicesTest, StartUpLoadsThePluginLibraryAndRegistersTheFacade)
{
    {
        // The inner block ends the life of services, so the checks after it see the state its
        // destructor leaves.
        NativeServices services(PluginLoader::pluginPath());
        EXPECT_NE(dynamic_cast<TessalyCoreWindows*>(TessalyCorePlatform::instance().get()), nullptr);
        // A call answered by the loaded library itself.
        const std::optional<ChannelMap> reply = runTask(TessalyPlatform::sendNativeRequest({}));
        EXPECT_EQ(reply, (ChannelMap{{"success", false}, {"error", "EMPTY_HOST"}}));
    }
    EXPECT_NE(dynamic_cast<MethodChannelTessalyCore*>(TessalyCorePlatform::instance().get()), nullptr);
    EXPECT_THROW(runTask(TessalyPlatform::sendNativeRequest({})), UnimplementedError);
    EXPECT_THROW(runTask(SafariCompatibleCryptography::encryptWithKey("m", Bytes(64))), std::logic_error);
}

TEST_F(NativeServicesTest, AMissingPluginLeavesTheFacadeUnregistered)
{
    // A constructor that throws leaves no object whose destructor could undo a registration, so a
    // failed load must not leave the facade registered.
    EXPECT_THROW(NativeServices(QStringLiteral("/nonexistent/libplugin.so")), PluginLoadException);
    EXPECT_NE(dynamic_cast<MethodChannelTessalyCore*>(TessalyCorePlatform::instance().get()), nullptr);
}

}  // namespace
}  // namespace tessaly
