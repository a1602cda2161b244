/*
 * Gives each test a data folder of its own by pointing XDG_DATA_HOME at a temporary one. SetUp and
 * TearDown both clear the state that the app's storage and log classes keep for the run, and the
 * helpers write files or look at what ended up on disk.
 */
#include "support/data_folder_fixture.h"

#include <QThreadPool>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/app_version/app_version.h"
#include "platform/files/app_data_folder.h"
#include "platform/files/tessaly_files.h"
#include "platform/log/local_logger.h"
#include "platform/settings/simple_storage.h"

namespace tessaly::testing {
namespace fs = std::filesystem;

namespace {

// Both callers run this while XDG_DATA_HOME names the test's folder: SetUp after setting it,
// TearDown before restoring it. Anything a reset still writes there stays out of the real folder.
void forgetRunState()
{
    // Queued log lines go to the folder they were written for.
    LocalLogger::resetForTesting();
    AppDataFolder::resetForTesting();
    TessalyFiles::setFolderProvider({});
    TessalyFiles::setBeforeRenameHookForTesting({});
    LocalLogger::setClockForTesting({});
    SimpleStorage::resetForTesting();
    setAppVersionCacheForTesting(std::nullopt);
}

}  // namespace

void DataFolderTest::SetUp()
{
    ASSERT_TRUE(m_home.isValid());
    m_previousDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    forgetRunState();
}

void DataFolderTest::TearDown()
{
    // A background write a test did not await must land in this test's folder, not in the next
    // resolution of the data folder (which, with the variable restored, may be the real one).
    QThreadPool::globalInstance()->waitForDone();
    forgetRunState();
    // qgetenv gives an empty value for an unset variable too.
    if (m_previousDataHome.isEmpty()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", m_previousDataHome);
    }
}

fs::path DataFolderTest::dataHome() const
{
    return fs::path(m_home.path().toStdString());
}

void DataFolderTest::createFolder() const
{
    fs::create_directories(folder());
}

std::vector<std::string> DataFolderTest::fileNames() const
{
    // A missing folder makes the iterator throw, hence the check in logLines. The iteration order
    // is unspecified, hence the sort.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> DataFolderTest::logLines() const
{
    LocalLogger::flush();
    std::vector<std::string> lines;
    if (!fs::exists(folder())) return lines;
    for (const std::string& name : fileNames()) {
        // Searching backwards from position 0 tests for a prefix.
        if (name.rfind("v6-local-", 0) != 0) continue;
        std::istringstream text(readFile(folder() / name));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
    }
    return lines;
}

void writeFile(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string readFile(const fs::path& file)
{
    // A missing file reads as empty text.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::perms permissionsOf(const fs::path& path)
{
    // The mask keeps the read, write and execute bits and drops the set-id and sticky bits.
    return fs::status(path).permissions() & fs::perms::all;
}

}  // namespace tessaly::testing
