/*
 * Puts the process-wide facade state back to its start values around each test, so that no
 * registration carries over to the next one.
 */
#include "native_fixture.h"

#include "platform/native/device_metadata_service.h"
#include "platform/native/tessaly_core_platform.h"
#include "platform/native/tessaly_core_windows.h"
#include "platform/native/tessaly_platform_channel.h"

namespace tessaly::testing {
namespace {

void forgetFacades()
{
    TessalyCorePlatform::setInstance(std::make_shared<MethodChannelTessalyCore>());
    TessalyPlatformChannel::setMessenger(nullptr);
    TessalyPlatformChannel::setSessionLockActions({});
    setOperatingSystemInfoReaderForTesting({});
}

}  // namespace

void NativeTest::SetUp()
{
    DataFolderTest::SetUp();
    createFolder();
    forgetFacades();
}

void NativeTest::TearDown()
{
    // Runs before the members are destroyed, so the facades are reset while host is still alive.
    forgetFacades();
    DataFolderTest::TearDown();
}

void NativeTest::registerFacade()
{
    TessalyCoreWindows::registerWith(host);
}

}  // namespace tessaly::testing
