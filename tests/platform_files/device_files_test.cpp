/*
 * Checks the small files kept in the data folder: the device identifier, whose file date also
 * serves as the install date, and the optional preconfiguration. Each test runs the coroutines to
 * their end with runTask and compares the result with the file on disk. Missing or unreadable
 * preconfiguration must yield an empty model, not an exception.
 */
#include <chrono>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/files/device_uuid_persistor.h"
#include "platform/files/gpo_configuration.h"
#include "support/data_folder_fixture.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

class DeviceFilesTest : public DataFolderTest {};

TEST_F(DeviceFilesTest, DeviceIdentifierIsCreatedOnceWithoutLineEnd)
{
    const std::string uuid = runTask(DeviceUUIDPersistor::get());
    // The pattern is that of a random (version 4) UUID. MatchesRegex must match the whole string,
    // so a trailing line break would fail here.
    EXPECT_THAT(uuid, MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
    EXPECT_EQ(readFile(stored("uuid")), uuid);
    EXPECT_EQ(runTask(DeviceUUIDPersistor::get()), uuid);
}

TEST_F(DeviceFilesTest, DeviceIdentifierIsReturnedAsTheFileHoldsIt)
{
    createFolder();
    writeFile(stored("uuid"), "5b0d5a2c-0a7b-4b44-9a0c-2c2f7c1e8d11\n");
    // The line break survives: an existing file is neither trimmed nor replaced.
    EXPECT_EQ(runTask(DeviceUUIDPersistor::get()), "5b0d5a2c-0a7b-4b44-9a0c-2c2f7c1e8d11\n");
}

TEST_F(DeviceFilesTest, InstallDateIsTheIdentifierFilesDateOrNow)
{
    const DateTime before = DateTime::now();
    const DateTime withoutFile = DeviceUUIDPersistor::getUUIDCreationDate();
    // Without a file the current time is returned, so it cannot lie before the moment taken just
    // above.
    EXPECT_FALSE(withoutFile.isBefore(before));
    EXPECT_FALSE(withoutFile.isUtc());

    runTask(DeviceUUIDPersistor::get());
    const auto modified = std::filesystem::last_write_time(stored("uuid"));
    // The file clock may count from another epoch than the system clock, hence the conversion. The
    // cast drops anything finer than a microsecond, so that the equality below can hold.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::file_clock::to_sys(modified).time_since_epoch());
    EXPECT_EQ(DeviceUUIDPersistor::getUUIDCreationDate(),
              DateTime::fromMicrosecondsSinceEpoch(micros.count()));
}

TEST_F(DeviceFilesTest, PreconfigurationReadsTheOrganisationServerUrl)
{
    EXPECT_EQ(runTask(GpoConfigurationPersistor::get()), std::nullopt);
    EXPECT_EQ(runTask(GpoConfiguration::get()), GpoConfigurationModel{});

    createFolder();
    writeFile(stored("gpo-configuration.json"), R"({"proConfigUrl":"https://pro.example.org"})");
    // The file is written after an earlier get, so this also shows that an empty result is not
    // cached.
    EXPECT_EQ(runTask(GpoConfiguration::get()).proConfigUrl, "https://pro.example.org");
    writeFile(stored("gpo-configuration.json"), R"({"proConfigUrl":null,"other":1})");
    EXPECT_EQ(runTask(GpoConfiguration::get()).proConfigUrl, std::nullopt);
    // A missing file, a null URL and an unknown key are all normal and leave no log line.
    EXPECT_TRUE(logLines().empty());
}

TEST_F(DeviceFilesTest, UnreadablePreconfigurationIsLoggedAndIgnored)
{
    createFolder();
    // One text per kind of failure: valid JSON of the wrong shape, no JSON at all, and a field of
    // the wrong type.
    for (const char* text : {"[1, 2]", "not json", R"({"proConfigUrl":3})"}) {
        SCOPED_TRACE(text);
        writeFile(stored("gpo-configuration.json"), text);
        EXPECT_EQ(runTask(GpoConfiguration::get()), GpoConfigurationModel{});
    }
    // One log line each, its first line naming the error.
    const auto lines = logLines();
    std::vector<std::string> heads;
    for (const std::string& line : lines) {
        if (line.find("Error in GpoConfiguration.getPreconfiguredUrl: ") != std::string::npos) {
            // Searching from position 8 skips the first separator. In "null - 10:00:00.000 - text"
            // the separators start at 4 and 19, so the text is taken from 22.
            heads.push_back(line.substr(line.find(" - ", 8) + 3));
        }
    }
    EXPECT_THAT(heads, ElementsAre(HasSubstr("expected object, got array"), HasSubstr(": Invalid JSON: "),
                                   HasSubstr(R"("proConfigUrl": expected string, got integer)")));
}

}  // namespace
}  // namespace tessaly::testing
