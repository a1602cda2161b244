/*
 * Checks which folder a flavour and install kind resolve to, which permissions the created folders
 * get, and when an installer start copies files from a store install. The first three tests pass
 * resolveFilesDir an explicit base folder, so the result does not hang on the environment. The
 * later ones go through getPath and getFilesDir, which do depend on it. getFilesDir also keeps its
 * first result, so the order of calls matters there.
 */
#include "platform/files/app_data_folder.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/data_folder_fixture.h"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;

class AppDataFolderTest : public DataFolderTest {};

TEST_F(AppDataFolderTest, FolderDependsOnFlavourAndInstallKind)
{
    struct Case {
        const char* flavour;
        bool isStoreApp;
        const char* folder;
    };
    // The "qa" flavour has no folder of its own: from the installer it shares Tessaly/beta with
    // "beta", but as a store app it shares the T- package with "dev".
    const Case cases[] = {
        {"prod", false, "Tessaly"},
        {"dev", false, "Tessaly/dev"},
        {"beta", false, "Tessaly/beta"},
        {"qa", false, "Tessaly/beta"},
        {"prod", true, "Packages/Brevant.Tessaly_tessalypub001/LocalState"},
        {"dev", true, "Packages/Brevant.T-Tessaly_tessalypub001/LocalState"},
        {"beta", true, "Packages/Brevant.B-Tessaly_tessalypub001/LocalState"},
        {"qa", true, "Packages/Brevant.T-Tessaly_tessalypub001/LocalState"},
    };
    // All rows share one data home. The installer rows run first, so this loop has not yet made a
    // store folder that the production installer start could copy from.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flavour) + (c.isStoreApp ? " store" : " installer"));
        const fs::path expected = dataHome() / c.folder;
        EXPECT_EQ(AppDataFolder::resolveFilesDir(dataHome().string(), c.flavour, c.isStoreApp),
                  expected.string());
        EXPECT_TRUE(fs::is_directory(expected));
        EXPECT_EQ(permissionsOf(expected), fs::perms::owner_all);
    }
}

TEST_F(AppDataFolderTest, OnlyTheAppsOwnFolderIsMadePrivate)
{
    // A first start where even ~/.local/share is missing.
    const fs::path share = dataHome() / "home" / ".local" / "share";
    // Made with the process's default permissions, which depend on the umask. Comparing with it
    // avoids a fixed mode that would fail under another umask.
    const fs::path reference = dataHome() / "made-as-any-program-would";
    fs::create_directory(reference);

    ASSERT_EQ(AppDataFolder::resolveFilesDir(share.string(), "prod", true),
              (share / "Packages/Brevant.Tessaly_tessalypub001/LocalState").string());

    EXPECT_EQ(permissionsOf(share / "Packages/Brevant.Tessaly_tessalypub001/LocalState"), fs::perms::owner_all);
    for (const fs::path& created : {share, share.parent_path(), share / "Packages"}) {
        SCOPED_TRACE(created.string());
        EXPECT_EQ(permissionsOf(created), permissionsOf(reference));
    }
}

TEST_F(AppDataFolderTest, FirstInstallerStartTakesOverTheFilesOfTheStoreInstallOnce)
{
    const fs::path store = dataHome() / "Packages/Brevant.Tessaly_tessalypub001/LocalState";
    fs::create_directories(store / "sub");
    writeFile(store / "v6-settings.json", R"({"A":true})");
    writeFile(store / "sub" / "v6-inner.txt", "inner");

    ASSERT_EQ(AppDataFolder::resolveFilesDir(dataHome().string(), "prod", false),
              folder().string());
    EXPECT_EQ(readFile(folder() / "v6-settings.json"), R"({"A":true})");
    // Only files directly in the store folder are taken over, not subfolders, and the originals
    // stay in place.
    EXPECT_FALSE(fs::exists(folder() / "sub"));
    EXPECT_TRUE(fs::exists(store / "v6-settings.json"));

    // The second start finds its own folder and copies nothing, even what changed meanwhile.
    writeFile(store / "v6-settings.json", R"({"B":true})");
    writeFile(store / "v6-uuid", "late");
    AppDataFolder::resolveFilesDir(dataHome().string(), "prod", false);
    EXPECT_EQ(readFile(folder() / "v6-settings.json"), R"({"A":true})");
    EXPECT_FALSE(fs::exists(folder() / "v6-uuid"));
}

TEST(AppDataFolder, OnlyTheProductionStorePackageCountsAsStoreApp)
{
    // The decision rests on the path text, so these paths need not exist. The name must match
    // without a B- or T- prefix and must carry the _tessalypub001 ending.
    EXPECT_TRUE(AppDataFolder::isStoreExecutablePath(
        "/apps/Brevant.Tessaly_6.1.0.0_x64__tessalypub001/tessaly"));
    EXPECT_FALSE(AppDataFolder::isStoreExecutablePath(
        "/apps/Brevant.B-Tessaly_6.1.0.0_x64__tessalypub001/tessaly"));
    EXPECT_FALSE(AppDataFolder::isStoreExecutablePath(
        "/apps/Brevant.T-Tessaly_6.1.0.0_x64__tessalypub001/tessaly"));
    EXPECT_FALSE(AppDataFolder::isStoreExecutablePath("/apps/Brevant.Tessaly_6.1.0.0/tessaly"));
    EXPECT_FALSE(AppDataFolder::getIsStoreApp());
}

TEST_F(AppDataFolderTest, DataFolderComesFromTheEnvironment)
{
    EXPECT_EQ(AppDataFolder::getPath(), dataHome().string());

    // The environment belongs to the whole process, so HOME is saved here and put back at the end
    // for later tests.
    const QByteArray home = qgetenv("HOME");
    // A relative XDG_DATA_HOME is invalid and ignored.
    qputenv("XDG_DATA_HOME", "relative/path");
    qputenv("HOME", dataHome().string().c_str());
    EXPECT_EQ(AppDataFolder::getPath(), (dataHome() / ".local/share").string());
    qunsetenv("HOME");
    // With neither variable usable there is no base folder, and getFilesDir passes that on instead
    // of picking another place.
    EXPECT_EQ(AppDataFolder::getPath(), std::nullopt);
    EXPECT_EQ(AppDataFolder::getFilesDir("prod"), std::nullopt);
    qputenv("HOME", home);
}

TEST_F(AppDataFolderTest, FirstResolvedFolderIsKeptWhateverFlavourComesLater)
{
    const auto first = AppDataFolder::getFilesDir("prod");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, folder().string());
    // Resolving "dev" afresh would return and create Tessaly/dev; the kept result prevents both.
    EXPECT_EQ(AppDataFolder::getFilesDir("dev"), first);
    EXPECT_FALSE(fs::exists(folder() / "dev"));
}

}  // namespace
}  // namespace tessaly::testing
