#include "platform/log/local_logger.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include <QDeadlineTimer>
#include <QProcess>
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

// Another process of the app writing the log on the given day, through its own descriptor.
class LogWriterProcess {
public:
    explicit LogWriterProcess(const DateTime& day)
    {
        const auto f = day.fields();
        m_process.start(QStringLiteral(TESSALY_LOCAL_LOG_WRITER),
                        {QString::number(f.year), QString::number(f.month), QString::number(f.day)});
        if (!m_process.waitForStarted()) throw std::runtime_error("the log writer did not start");
    }
    ~LogWriterProcess()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished()) m_process.kill();
    }

    // Asks for one line holding the text, or for numbered lines; `done` waits for them.
    void line(const std::string& text) { ask("line " + text); }
    void fill(const std::string& name, int count, std::size_t size)
    {
        ask("fill " + name + " " + std::to_string(count) + " " + std::to_string(size));
    }
    // Asks it to take the lock on the day's file, as while it writes a line, and to give it back.
    void hold() { ask("hold"); }
    void release() { ask("release"); }
    // Asks it to write as on a full disk, where the day's file no longer grows, and as on one with room.
    void full() { ask("full"); }
    void room() { ask("room"); }
    // Asks for numbered lines, after which it ends at once; `ended` waits for its end.
    void last(const std::string& name, int count, std::size_t size)
    {
        ask("last " + name + " " + std::to_string(count) + " " + std::to_string(size));
    }
    bool ended()
    {
        return m_process.waitForFinished(30'000) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }
    void done()
    {
        const QDeadlineTimer deadline(30s);
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime())) && !m_process.canReadLine()) {
                throw std::runtime_error("the log writer did not answer: " +
                                         m_process.readAllStandardError().toStdString());
            }
        }
        if (m_process.readLine().trimmed() != "done") throw std::runtime_error("the log writer failed");
    }

private:
    void ask(const std::string& request) { m_process.write(QByteArray::fromStdString(request + "\n")); }

    QProcess m_process;
};

// Runs the writes while the other process holds the day's file, and gives the lock back once they
// returned, or once they took far longer than they may, so that they end anyway. Whether they
// returned while it was held.
bool returnedWhileHeld(LogWriterProcess& other, const std::function<void()>& writes)
{
    other.hold();
    other.done();
    std::future<void> writing = std::async(std::launch::async, writes);
    const bool returned = writing.wait_for(30s) == std::future_status::ready;
    other.release();
    other.done();
    writing.get();
    return returned;
}

// The numbers of the writer's lines "<writer> <number> ...", in the order of the files given.
std::vector<int> numbersOf(const std::string& writer, const std::vector<std::string>& texts)
{
    std::vector<int> numbers;
    for (const std::string& text : texts) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t start = line.find(" - ", line.find(" - ") + 3) + 3;
            if (line.compare(start, writer.size() + 1, writer + " ") != 0) continue;
            numbers.push_back(std::stoi(line.substr(start + writer.size() + 1)));
        }
    }
    return numbers;
}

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
    LocalLogger::flush();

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
    LocalLogger::flush();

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
    LocalLogger::flush();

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
    LocalLogger::flush();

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

// The app and the copy of itself that it starts on a lock write the log at once, each through its
// own descriptor. Whichever of them fills the day's file and moves it aside, the other's next line
// goes to the day's file as it is then: not to the old part its descriptor now names, nor to a
// file deleted since.
TEST_F(LocalLoggerTest, AQuietProcesssNextLineGoesToTheDaysFileWhateverTheOtherMovedAside)
{
    const DateTime day = DateTime::local(2025, 3, 5, 12);
    setNow(day);
    constexpr std::uint64_t MiB = 1024 * 1024;
    constexpr std::size_t kPadding = 64 * 1024;
    struct Case {
        const char* name;
        bool busyIsTheOther;
        std::uint64_t busyBytes;
    };
    const std::vector<Case> cases{
        {"this process moves the file aside once", false, 6 * MiB},
        {"this process moves it aside three times", false, 14 * MiB},
        {"the other process moves it aside once", true, 6 * MiB},
        {"the other process moves it aside three times", true, 14 * MiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalLogger::resetForTesting();
        createFolder();
        for (const std::string& name : fileNames()) fs::remove(folder() / name);
        LogWriterProcess other(day);
        const auto quietLine = [&](const std::string& text) {
            if (!c.busyIsTheOther) {
                other.line(text);
                other.done();
            } else {
                LocalLogger::write(text);
            }
        };
        quietLine("quiet before");
        const int busyLines = static_cast<int>(c.busyBytes / kPadding);
        if (c.busyIsTheOther) {
            other.fill("busy", busyLines, kPadding);
            other.done();
        } else {
            for (int line = 0; line < busyLines; ++line) {
                LocalLogger::write("busy " + std::to_string(line) + " " + std::string(kPadding, '.'));
            }
            LocalLogger::flush();
        }
        quietLine("quiet after");
        LocalLogger::flush();

        EXPECT_NE(readFile(stored("local-2025-03-05.log")).find(" - quiet after\n"), std::string::npos);
        const std::vector<std::string> lines = logLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "null - 12:00:00.000 - quiet after"), 1);
        for (const std::string& name : fileNames()) {
            EXPECT_LE(fs::file_size(folder() / name), LocalLogger::kRotationSize) << name;
        }
    }
}

// Both processes fill the log at the same time: the files stay within their size, and of each
// writer's lines only the oldest go, with the oldest part; the rest are kept once, in order.
TEST_F(LocalLoggerTest, TwoProcessesFillingTheLogAtOnceLoseOnlyTheOldestPart)
{
    const DateTime day = DateTime::local(2025, 3, 5, 12);
    setNow(day);
    LogWriterProcess other(day);
    other.line("first line of the other process");
    other.done();
    LocalLogger::write("first line of this process");

    // Each about three files' worth of numbered lines, so that the day's file is moved aside
    // several times while both write.
    constexpr std::size_t kPadding = 32 * 1024;
    constexpr int kLines = static_cast<int>(3 * LocalLogger::kRotationSize / kPadding / 2);
    other.fill("other", kLines, kPadding);
    for (int line = 0; line < kLines; ++line) {
        LocalLogger::write("this " + std::to_string(line) + " " + std::string(kPadding, '.'));
    }
    other.done();
    LocalLogger::flush();

    std::vector<std::string> texts;
    std::uint64_t kept = 0;
    for (const char* name : {"local-2025-03-05.1.log", "local-2025-03-05.2.log", "local-2025-03-05.log"}) {
        ASSERT_TRUE(fs::exists(stored(name))) << name;
        EXPECT_LE(fs::file_size(stored(name)), LocalLogger::kRotationSize) << name;
        kept += fs::file_size(stored(name));
        texts.push_back(readFile(stored(name)));
    }
    EXPECT_GT(kept, 2 * LocalLogger::kRotationSize);
    for (const std::string writer : {"this", "other"}) {
        SCOPED_TRACE(writer);
        const std::vector<int> numbers = numbersOf(writer, texts);
        ASSERT_FALSE(numbers.empty());
        EXPECT_EQ(numbers.back(), kLines - 1);
        for (std::size_t i = 1; i < numbers.size(); ++i) {
            ASSERT_EQ(numbers[i], numbers[i - 1] + 1) << "after line " << numbers[i - 1];
        }
    }
}

// Another process holds the day's file while it writes a line or moves the file aside: a line of
// this process neither waits for it nor is lost, and goes to the day's file as it is once given.
TEST_F(LocalLoggerTest, ALineDoesNotWaitWhileAnotherProcessHoldsTheDaysFile)
{
    const DateTime day = DateTime::local(2025, 3, 5, 12);
    setNow(day);
    const std::string full(LocalLogger::kRotationSize, '.');
    struct Case {
        const char* name;
        bool fileIsFull;
    };
    for (const Case& c : {Case{"the file has room", false}, Case{"the file is full", true}}) {
        SCOPED_TRACE(c.name);
        LocalLogger::resetForTesting();
        createFolder();
        for (const std::string& name : fileNames()) fs::remove(folder() / name);
        if (c.fileIsFull) writeFile(stored("local-2025-03-05.log"), full);
        LogWriterProcess other(day);

        EXPECT_TRUE(returnedWhileHeld(other, [] { LocalLogger::write("while held"); }));

        LocalLogger::flush();
        EXPECT_EQ(readFile(stored("local-2025-03-05.log")), "null - 12:00:00.000 - while held\n");
        if (c.fileIsFull) {
            EXPECT_EQ(readFile(stored("local-2025-03-05.2.log")), full);
        }
    }
}

// While another process holds the day's file, lines wait for it as long as the queue has room; the
// ones past it are dropped, and a line says how many, where they would have been.
TEST_F(LocalLoggerTest, LinesPastTheQueueWhileAnotherProcessHoldsTheFileAreCounted)
{
    const DateTime day = DateTime::local(2025, 3, 5, 12);
    setNow(day);
    LogWriterProcess other(day);
    constexpr std::size_t kPadding = 64 * 1024;
    constexpr int kLines = static_cast<int>(LocalLogger::kWaitingBytes / kPadding) + 64;

    EXPECT_TRUE(returnedWhileHeld(other, [] {
        for (int line = 0; line < kLines; ++line) {
            LocalLogger::write("held " + std::to_string(line) + " " + std::string(kPadding, '.'));
        }
    }));
    LocalLogger::flush();
    LocalLogger::write("after");

    const std::vector<std::string> lines = logLines();
    const std::regex note("null - 12:00:00\\.000 - ([0-9]+) lines dropped while the log could not be written");
    std::vector<std::string> texts;
    int noteAt = -1;
    int dropped = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        texts.push_back(lines[i] + "\n");
        if (std::smatch match; std::regex_match(lines[i], match, note)) {
            EXPECT_EQ(noteAt, -1) << "one note";
            noteAt = static_cast<int>(i);
            dropped = std::stoi(match[1]);
        }
    }
    ASSERT_NE(noteAt, -1);
    const std::vector<int> kept = numbersOf("held", texts);
    ASSERT_FALSE(kept.empty());
    for (std::size_t i = 1; i < kept.size(); ++i) ASSERT_EQ(kept[i], kept[i - 1] + 1) << "after line " << kept[i - 1];
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(kept.back() + 1 + dropped, kLines);
    // The note stands where the dropped lines would have been.
    const auto at = static_cast<std::size_t>(noteAt);
    ASSERT_GT(at, 0u);
    EXPECT_THAT(lines[at - 1], ::testing::HasSubstr(" - held " + std::to_string(kept.back()) + " "));
    EXPECT_THAT(std::vector<std::string>(lines.begin() + noteAt + 1, lines.end()),
                ElementsAre("null - 12:00:00.000 - after"));
}

// A process that ends right after a line writes it first, unless another process holds the day's
// file: then it ends all the same.
TEST_F(LocalLoggerTest, AnEndingProcessWritesItsLastLineUnlessAnotherProcessHoldsTheFile)
{
    const DateTime day = DateTime::local(2025, 3, 5, 12);
    setNow(day);
    {
        SCOPED_TRACE("nothing holds the file");
        // A line that takes the writer a while: it is still being written when the process ends.
        const std::size_t padding = 8 * LocalLogger::kRotationSize;
        LogWriterProcess ending(day);
        ending.last("ending", 1, padding);
        ASSERT_TRUE(ending.ended());
        const std::string text = readFile(stored("local-2025-03-05.log"));
        const std::string start = "null - 12:00:00.000 - ending 0 ";
        EXPECT_EQ(text.size(), start.size() + padding + 1);
        EXPECT_TRUE(text.starts_with(start));
        EXPECT_TRUE(text.ends_with(".\n"));
    }
    {
        SCOPED_TRACE("another process holds the file");
        LogWriterProcess holder(day);
        holder.hold();
        holder.done();
        LogWriterProcess ending(day);
        ending.last("held", 1, 10);
        EXPECT_TRUE(ending.ended());
        holder.release();
        holder.done();
    }
}

// Lines that never reach the file, on a full disk or in a process that ends while another holds
// the day's file, are told in one line before the next line written, as exactly as they were
// counted: by this process once it can write again, or by the next one to start.
TEST_F(LocalLoggerTest, LinesThatNeverReachTheFileAreToldExactlyBeforeTheNextLineWritten)
{
    const DateTime day = DateTime::local(2025, 3, 5, 12);
    setNow(day);
    enum class Loss { fullDiskThenRoom, fullDiskUntilTheEnd, heldAtTheEnd };
    struct Case {
        const char* name;
        Loss loss;
        int lines;
        const char* told;
    };
    const Case cases[] = {
        {"a full disk, then room", Loss::fullDiskThenRoom, 1000, "1000 lines"},
        {"a full disk until the process ends", Loss::fullDiskUntilTheEnd, 20000, "20000 lines"},
        {"another process holds the file as this one ends", Loss::heldAtTheEnd, 20000, "20000 lines"},
        {"one line, another process holding the file as this one ends", Loss::heldAtTheEnd, 1, "1 line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        createFolder();
        for (const std::string& name : fileNames()) fs::remove(folder() / name);
        LogWriterProcess writer(day);
        writer.line("before");
        writer.done();
        std::optional<LogWriterProcess> holder;
        if (c.loss == Loss::heldAtTheEnd) {
            holder.emplace(day);
            holder->hold();
            holder->done();
        } else {
            writer.full();
            writer.done();
        }
        std::optional<LogWriterProcess> next;
        if (c.loss == Loss::fullDiskThenRoom) {
            writer.fill("lost", c.lines, 10);
            writer.done();
            writer.room();
            writer.done();
            writer.line("after");
            writer.done();
        } else {
            writer.last("lost", c.lines, 10);
            ASSERT_TRUE(writer.ended());
            if (holder) {
                holder->release();
                holder->done();
            }
            next.emplace(day);
            next->line("after");
            next->done();
        }

        EXPECT_THAT(logLines(), ElementsAre("null - 12:00:00.000 - before",
                                            std::string("null - 12:00:00.000 - ") + c.told +
                                                " dropped while the log could not be written",
                                            "null - 12:00:00.000 - after"));
    }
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
