/*
 * Exercises the layer that reads, replaces, lists and sets aside files in the data folder. Names
 * pass through getFile, which adds the v6- prefix and refuses to leave the folder. A write goes to
 * a .tmp file beside the target and is then renamed over it, so a reader finds either the old
 * content or the new. MappedFile relies on that rename: a mapping keeps its text while the path is
 * given a new file.
 */
#include "platform/files/tessaly_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/exceptions/vault_data_exceptions.h"
#include "platform/files/mapped_file.h"
#include "support/data_folder_fixture.h"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

class TessalyFilesTest : public DataFolderTest {};

// A type of its own, so that a real file error, which could also be a runtime_error, cannot pass
// for the crash thrown by the hook.
struct SimulatedCrash : std::runtime_error {
    SimulatedCrash() : std::runtime_error("crash") {}
};

TEST_F(TessalyFilesTest, NamesGetThePrefixAndStayInsideTheFolder)
{
    EXPECT_EQ(TessalyFiles::getFile("uuid"), stored("uuid"));
    for (const char* name : {"../settings.json", "sub/file", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(TessalyFiles::getFile(name), std::invalid_argument);
    }
    EXPECT_THROW(TessalyFiles::writeStringAtomically(dataHome() / "v6-outside", "x"),
                 std::invalid_argument);
    // Inside the folder, but without the v6- prefix, which is refused as well.
    EXPECT_THROW(TessalyFiles::writeStringAtomically(folder() / "TPM_PROTECTED_a.txt", "x"),
                 std::invalid_argument);
    EXPECT_THROW(TessalyFiles::setAside(folder() / ".." / "v6-x"), std::invalid_argument);
    EXPECT_FALSE(fs::exists(dataHome() / "v6-outside"));
}

TEST_F(TessalyFilesTest, CrashBeforeTheRenameLeavesTheOldContentReadable)
{
    const fs::path file = TessalyFiles::getFile("vaults.json");
    TessalyFiles::writeStringAtomically(file, "old content");
    // The hook runs when the temporary file is complete and the rename has not happened yet, so
    // throwing from it leaves the disk as a crash at that point would.
    TessalyFiles::setBeforeRenameHookForTesting([](const fs::path&) { throw SimulatedCrash(); });

    EXPECT_THROW(TessalyFiles::writeStringAtomically(file, "new content"), SimulatedCrash);
    EXPECT_EQ(TessalyFiles::readString(file), "old content");
    // The new text reached the disk whole, beside the file.
    EXPECT_EQ(readFile(file.string() + ".tmp"), "new content");

    // The next write replaces the stale temporary file.
    TessalyFiles::setBeforeRenameHookForTesting({});
    TessalyFiles::writeStringAtomically(file, "newer");
    EXPECT_EQ(TessalyFiles::readString(file), "newer");
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    EXPECT_EQ(permissionsOf(file), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(TessalyFilesTest, ReadingAMissingFileGivesNothing)
{
    EXPECT_EQ(TessalyFiles::readString(TessalyFiles::getFile("absent")), std::nullopt);
    // An empty file reads as an empty string, which callers can tell from the nullopt of a missing
    // one.
    TessalyFiles::writeStringAtomically(TessalyFiles::getFile("empty"), "");
    EXPECT_EQ(TessalyFiles::readString(TessalyFiles::getFile("empty")), "");
}

TEST_F(TessalyFilesTest, ReadingGivesEveryByteWhateverTheSize)
{
    // Sizes around the pages of memory, small and huge, that a text may be read into.
    for (const std::size_t size : {std::size_t{4095}, std::size_t{4097}, std::size_t{(4u << 20) - 1},
                                   std::size_t{(9u << 20) + 13}}) {
        SCOPED_TRACE(size);
        std::string text(size, '\0');
        // The letter moves seven places per byte and one more per 4096-byte block: position 0 is
        // a, position 1 is h, position 4096 is v. Neighbouring blocks therefore differ, and one
        // that was skipped or read twice changes the text.
        for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
        const fs::path file = TessalyFiles::getFile("big");
        writeFile(file, text);
        const std::optional<std::string> read = TessalyFiles::readString(file);
        ASSERT_TRUE(read.has_value());
        EXPECT_TRUE(*read == text) << "read " << read->size() << " bytes";
    }
}

TEST_F(TessalyFilesTest, AMappedFileHoldsEveryByteAndKeepsItsContentWhenReplaced)
{
    EXPECT_FALSE(MappedFile::open(TessalyFiles::getFile("absent")).has_value());
    TessalyFiles::writeStringAtomically(TessalyFiles::getFile("empty"), "");
    // mmap refuses a length of zero, so an empty file needs separate handling; it still has to
    // give an object, not the nullopt of a missing file.
    const std::optional<MappedFile> empty = MappedFile::open(TessalyFiles::getFile("empty"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->text(), "");
    EXPECT_THROW(MappedFile::open(folder()), std::system_error);

    const fs::path file = TessalyFiles::getFile("big");
    // One byte, exactly one 4096-byte page with no slack after the text, and a size above nine
    // mebibytes that is no multiple of a page.
    for (const std::size_t size : {std::size_t{1}, std::size_t{4096}, std::size_t{(9u << 20) + 13}}) {
        SCOPED_TRACE(size);
        std::string text(size, '\0');
        for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
        TessalyFiles::writeStringAtomically(file, text);
        std::optional<MappedFile> mapped = MappedFile::open(file);
        ASSERT_TRUE(mapped.has_value());
        EXPECT_TRUE(mapped->text() == text);
        // The app's writes rename a new file over the old one: what was mapped stays as it was.
        TessalyFiles::writeStringAtomically(file, "replaced");
        EXPECT_TRUE(mapped->text() == text);
        MappedFile moved = std::move(*mapped);
        EXPECT_TRUE(moved.text() == text);
        // The source must read as empty, since both objects are destroyed at the end of the round
        // and just one may own the mapping.
        EXPECT_TRUE(mapped->text().empty());
    }
}

// Files that tell no size, or whose file system maps nothing, are read instead.
TEST_F(TessalyFilesTest, AFileThatCannotBeMappedIsRead)
{
    // Files under /proc report a size of zero although they have content, so the size alone cannot
    // decide that a file is empty.
    const std::optional<MappedFile> status = MappedFile::open("/proc/self/status");
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->text().starts_with("Name:")) << status->text().substr(0, 40);
    for (const char* path : {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/kernel/profiling"}) {
        std::ifstream stream(path);
        if (!stream) continue;
        const std::string expected((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        std::optional<MappedFile> attribute = MappedFile::open(path);
        ASSERT_TRUE(attribute.has_value()) << path;
        EXPECT_EQ(attribute->text(), expected) << path;
        // A std::string keeps a short text inside itself, so after the move text() must not still
        // point into the old object.
        MappedFile moved = std::move(*attribute);
        EXPECT_EQ(moved.text(), expected) << path;
    }
}

TEST_F(TessalyFilesTest, PrefixOperationsSeePlainPrefixedFilesOnly)
{
    // Called for its effect, since the result is dropped: the folder has to exist before files are
    // written into it.
    TessalyFiles::getFile("x");
    for (const char* name : {"v6-vault1.DATA.txt", "v6-vault1.sharedVaultA.txt", "v6-vault10.DATA.txt",
                             "vault1.DATA.txt", "TPM_PROTECTED_vault1.txt", "v6-vaults.json"}) {
        writeFile(folder() / name, "x");
    }
    fs::create_directory(folder() / "v6-vault1.folder");
    fs::create_symlink(folder() / "v6-vault10.DATA.txt", folder() / "v6-vault1.link");

    EXPECT_TRUE(TessalyFiles::hasFileStartingWith("vault1."));
    EXPECT_FALSE(TessalyFiles::hasFileStartingWith("vault2."));
    // Six files, one folder and one link: the listing filters neither by prefix nor by kind.
    EXPECT_EQ(TessalyFiles::listDirectoryContent().size(), 8u);

    TessalyFiles::deleteAllFilesStartingWith("vault1.");
    // Two of the eight entries go. vault10 lacks the dot after vault1, two names lack the v6-
    // prefix, and the folder and the link match by name but are not plain files.
    EXPECT_THAT(fileNames(), ElementsAre("TPM_PROTECTED_vault1.txt", "v6-vault1.folder",
                                         "v6-vault1.link", "v6-vault10.DATA.txt",
                                         "v6-vaults.json", "vault1.DATA.txt"));
    EXPECT_FALSE(TessalyFiles::hasFileStartingWith("vault1."));
}

TEST_F(TessalyFilesTest, UnknownFolderRaisesAndIsTriedAgainNextTime)
{
    TessalyFiles::setFolderProvider([] { return std::optional<std::string>(); });
    EXPECT_THROW(TessalyFiles::getFile("uuid"), ReadFilesDirectoryException);
    // An empty provider brings the default lookup back. The earlier failure must not be
    // remembered, or the next call would raise too.
    TessalyFiles::setFolderProvider({});
    EXPECT_EQ(TessalyFiles::getFile("uuid"), stored("uuid"));
}

TEST_F(TessalyFilesTest, SetAsideKeepsEveryDamagedCopy)
{
    const fs::path file = TessalyFiles::getFile("settings.json");
    writeFile(file, "first");
    const std::string firstName = TessalyFiles::setAside(file);
    writeFile(file, "second");
    // Both calls usually fall within one second, and the name carries the time to the second, so
    // the second name needs something more to stay unique.
    const std::string secondName = TessalyFiles::setAside(file);

    EXPECT_THAT(firstName, ::testing::MatchesRegex(R"(v6-settings\.json\.damaged-[0-9]{8}-[0-9]{6})"));
    EXPECT_NE(firstName, secondName);
    EXPECT_EQ(readFile(folder() / firstName), "first");
    EXPECT_EQ(readFile(folder() / secondName), "second");
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace tessaly::testing
