#include "native_fixture.h"

#include <fstream>
#include <sstream>

#include "platform/files/app_data_folder.h"
#include "platform/files/tessaly_files.h"
#include "platform/native/device_metadata_service.h"
#include "platform/native/tessaly_core_platform.h"
#include "platform/native/tessaly_core_windows.h"
#include "platform/native/tessaly_platform_channel.h"
#include "platform/settings/simple_storage.h"

namespace tessaly::testing {
namespace {

void forgetRunState()
{
    TessalyCorePlatform::setInstance(std::make_shared<MethodChannelTessalyCore>());
    TessalyPlatformChannel::setMessenger(nullptr);
    TessalyPlatformChannel::setSessionLockActions({});
    AppDataFolder::resetForTesting();
    TessalyFiles::setFolderProvider({});
    SimpleStorage::resetForTesting();
    setOperatingSystemInfoReaderForTesting({});
}

}  // namespace

void NativeTest::SetUp()
{
    ASSERT_TRUE(m_home.isValid());
    m_previousDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    forgetRunState();
}

void NativeTest::TearDown()
{
    forgetRunState();
    if (m_previousDataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", m_previousDataHome);
}

std::filesystem::path NativeTest::folder() const
{
    return std::filesystem::path(m_home.path().toStdString()) / "Tessaly";
}

void NativeTest::registerFacade()
{
    TessalyCoreWindows::registerWith(host);
}

void writeText(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string readText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace tessaly::testing
