#include "platform/log/local_logger.h"

#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/app_version/app_version.h"
#include "platform/files/tessaly_files.h"
#include "support/data_folder_fixture.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

class LocalLoggerTest : public DataFolderTest {
protected:
    void setNow(DateTime now)
    {
        m_now = now;
        LocalLogger::setClockForTesting([this] { return m_now; });
    }

    std::string dayFile(const DateTime& day) const
    {
        const auto f = day.fields();
        return "v6-local-" + LocalLogger::toFixedLengthString(f.year, 4) + "-" +
               LocalLogger::toFixedLengthString(f.month, 2) + "-" +
               LocalLogger::toFixedLengthString(f.day, 2) + ".log";
    }

    DateTime m_now;
};

TEST(LocalLoggerFormat, FixedLengthNumbers)
{
    EXPECT_EQ(LocalLogger::toFixedLengthString(7, 3), "007");
    EXPECT_EQ(LocalLogger::toFixedLengthString(9, 2), "09");
    EXPECT_EQ(LocalLogger::toFixedLengthString(123, 2), "123");
    EXPECT_EQ(LocalLogger::toFixedLengthString(0, 0), "0");
}

TEST_F(LocalLoggerTest, LineHoldsVersionTimeAndTextUnescaped)
{
    setNow(DateTime::local(2025, 3, 4, 9, 5, 3, 7));
    LocalLogger::write("before the version is known");
    setAppVersionCacheForTesting("6.2.1");
    LocalLogger::write("trace\n  at frame");

    EXPECT_EQ(readFile(stored("local-2025-03-04.log")),
              "null - 09:05:03.007 - before the version is known\n"
              "6.2.1 - 09:05:03.007 - trace\n  at frame\n");
    EXPECT_EQ(permissionsOf(stored("local-2025-03-04.log")),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(LocalLoggerTest, FirstLineOfANewDayGoesToTheNewDaysFile)
{
    setNow(DateTime::local(2025, 3, 4, 23, 59, 59, 999));
    LocalLogger::write("late");
    setNow(DateTime::local(2025, 3, 5, 0, 0, 0, 0));
    LocalLogger::write("midnight");
    LocalLogger::write("after");

    EXPECT_EQ(readFile(stored("local-2025-03-04.log")), "null - 23:59:59.999 - late\n");
    EXPECT_EQ(readFile(stored("local-2025-03-05.log")),
              "null - 00:00:00.000 - midnight\nnull - 00:00:00.000 - after\n");
}

TEST_F(LocalLoggerTest, OpeningANewDayKeepsFifteenDaysOfFiles)
{
    const DateTime today = DateTime::local(2025, 3, 20, 8);
    createFolder();
    // Twenty days of files written before today.
    for (int day = 1; day <= 20; ++day) {
        writeFile(folder() / dayFile(today - std::chrono::hours(24) * day), "old\n");
    }
    const std::string insideWindow = dayFile(today - std::chrono::hours(24) * 3).substr(9);
    const std::string outsideWindow = dayFile(today - std::chrono::hours(24) * 16).substr(9);
    writeFile(folder() / ("v6-local-android-autofill-" + insideWindow), "x");
    writeFile(folder() / ("v6-local-ios-autofill-" + outsideWindow), "x");
    // Old parts of a day go with their day.
    const std::string partInside = insideWindow.substr(0, 10) + ".2.log";
    const std::string partOutside = outsideWindow.substr(0, 10) + ".1.log";
    writeFile(folder() / ("v6-local-" + partInside), "x");
    writeFile(folder() / ("v6-local-" + partOutside), "x");
    writeFile(folder() / "v6-local.log", "legacy");
    writeFile(folder() / "v6-settings.json", "{}");

    setNow(today);
    LocalLogger::write("first line of the day");

    std::vector<std::string> names = fileNames();
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.rfind("v6-local-2", 0) == 0; }),
              16);
    for (int day = 0; day <= 14; ++day) {
        EXPECT_TRUE(fs::exists(folder() / dayFile(today - std::chrono::hours(24) * day))) << day;
    }
    EXPECT_FALSE(fs::exists(folder() / dayFile(today - std::chrono::hours(24) * 15)));
    EXPECT_TRUE(fs::exists(folder() / ("v6-local-android-autofill-" + insideWindow)));
    EXPECT_FALSE(fs::exists(folder() / ("v6-local-ios-autofill-" + outsideWindow)));
    EXPECT_TRUE(fs::exists(folder() / ("v6-local-" + partInside)));
    EXPECT_FALSE(fs::exists(folder() / ("v6-local-" + partOutside)));
    EXPECT_FALSE(fs::exists(stored("local.log")));
    EXPECT_TRUE(fs::exists(stored("settings.json")));
}

// Whatever writes to it, the log stops growing: a day's file is moved aside when full, and only
// the two most recent old parts stay, in names that the limited read and the cleaning still order
// and date.
TEST_F(LocalLoggerTest, AFullDayFileIsMovedAsideAndOnlyTwoOldPartsAreKept)
{
    setNow(DateTime::local(2025, 3, 5, 12));
    createFolder();
    writeFile(stored("local-2025-03-04.log"), "yesterday\n");
    writeFile(stored("local-2025-03-04.1.log"), "yesterday's old part\n");

    // Lines of 64 KiB, numbered: five files' worth.
    const std::string padding(64 * 1024, '.');
    const int lines = static_cast<int>(5 * LocalLogger::kRotationSize / padding.size());
    for (int line = 0; line < lines; ++line) LocalLogger::write(std::to_string(line) + " " + padding);

    const auto firstLineOf = [&](const std::string& name) {
        const std::string text = readFile(stored(name));
        const std::size_t start = text.find(" - ", text.find(" - ") + 3) + 3;
        return std::stoi(text.substr(start, text.find(' ', start) - start));
    };
    std::uint64_t total = 0;
    for (const char* name : {"local-2025-03-05.log", "local-2025-03-05.2.log", "local-2025-03-05.1.log"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(stored(name)));
        EXPECT_LE(fs::file_size(stored(name)), LocalLogger::kRotationSize);
        total += fs::file_size(stored(name));
    }
    EXPECT_GT(total, 2 * LocalLogger::kRotationSize);
    EXPECT_FALSE(fs::exists(stored("local-2025-03-05.3.log")));
    EXPECT_FALSE(fs::exists(stored("local-2025-03-04.1.log"))) << "an old part of another day";
    EXPECT_EQ(readFile(stored("local-2025-03-04.log")), "yesterday\n") << "a day's own file stays";
    // The newest lines are in the day's file, the parts before them in order, the oldest gone.
    const std::string today = readFile(stored("local-2025-03-05.log"));
    EXPECT_NE(today.find(std::to_string(lines - 1) + " ."), std::string::npos);
    EXPECT_LT(firstLineOf("local-2025-03-05.1.log"), firstLineOf("local-2025-03-05.2.log"));
    EXPECT_LT(firstLineOf("local-2025-03-05.2.log"), firstLineOf("local-2025-03-05.log"));
    EXPECT_GT(firstLineOf("local-2025-03-05.1.log"), 0);

    const auto logs = LocalLogger::readLogsLimited(LocalLogger::kRotationSize * 4);
    std::vector<std::string> names;
    for (const auto& [name, text] : logs) names.push_back(name);
    EXPECT_THAT(names, ElementsAre("v6-local-2025-03-05.log", "v6-local-2025-03-05.2.log", "v6-local-2025-03-05.1.log",
                                   "v6-local-2025-03-04.log"));
}

TEST_F(LocalLoggerTest, LimitedReadTakesTheNewestFilesWithinTheBudget)
{
    createFolder();
    constexpr std::size_t MiB = 1024 * 1024;
    writeFile(stored("local-2025-03-03.log"), std::string(4 * MiB - 1, 'a') + "Z");
    writeFile(stored("local-2025-03-04.log"), std::string(2 * MiB, 'b'));
    writeFile(stored("local-2025-03-05.log"), std::string(3 * MiB, 'c'));
    writeFile(stored("settings.json"), "{}");

    const auto logs = runTask(LocalLogger::getLogsLimited());

    ASSERT_EQ(logs.size(), 3u);
    EXPECT_EQ(logs[0].first, "v6-local-2025-03-05.log");
    EXPECT_EQ(logs[0].second.size(), 3 * MiB);
    EXPECT_EQ(logs[1].first, "v6-local-2025-03-04.log");
    EXPECT_EQ(logs[1].second.size(), 2 * MiB);
    EXPECT_EQ(logs[2].first, "v6-local-2025-03-03.log");
    EXPECT_EQ(logs[2].second.size(), 1 * MiB);
    EXPECT_EQ(logs[2].second.back(), 'Z');
}

TEST_F(LocalLoggerTest, LimitedReadOfAFileLargerThanTheBudgetKeepsItsEnd)
{
    createFolder();
    writeFile(stored("local-2025-03-05.log"), "xxxx\u00e9end");
    writeFile(stored("local-2025-03-04.log"), "older");

    // The budget counts bytes, the cut characters: an accented letter is one of them.
    const auto logs = LocalLogger::readLogsLimited(4);

    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].first, "v6-local-2025-03-05.log");
    EXPECT_EQ(logs[0].second, "\u00e9end");
}

TEST_F(LocalLoggerTest, LimitedReadFailsOnALogEntryThatIsNotAFile)
{
    createFolder();
    fs::create_directory(stored("local-2025-03-05.log"));
    EXPECT_THROW(LocalLogger::readLogsLimited(), fs::filesystem_error);
}

}  // namespace
}  // namespace tessaly::testing
