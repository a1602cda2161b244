/*
 * Finds the per-user data folder from the environment, picks the app's folder inside it by flavour
 * and install kind, and narrows that folder to its owner. getFilesDir is the cached way in: on a
 * miss it runs getFilesDirImplementation, which passes the results of getPath and getIsStoreApp to
 * resolveFilesDir. The cache holds one path behind a mutex and is not keyed by flavour.
 */
#include "platform/files/app_data_folder.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <QCoreApplication>

namespace tessaly {
namespace fs = std::filesystem;

namespace {

constexpr auto kOwnerOnly = fs::perms::owner_all;

// Creates the folder, readable by the user only, and its missing parents as any other program
// would (they are shared folders such as ~/.local/share, not the app's).
void createPrivateFolder(const fs::path& folder)
{
    // An existing folder keeps its permissions here; narrowing those is the work of makePrivate.
    if (fs::exists(folder)) return;
    std::error_code error;
    const fs::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder) fs::create_directories(parent, error);
    // create_directory also returns false, with no error set, when the folder has appeared in the
    // meantime, so only a set error code counts as a failure.
    if (error || (!fs::create_directory(folder, error) && error)) {
        throw fs::filesystem_error("Cannot create the data folder", folder, error);
    }
    // The mode of a new folder depends on the process umask, hence the explicit owner-only mode.
    fs::permissions(folder, kOwnerOnly, fs::perm_options::replace);
}

void makePrivate(const fs::path& folder)
{
    // One group or other bit is enough to reset the mode: 0755 becomes 0700, while 0700 is left
    // untouched.
    if ((fs::status(folder).permissions() & (fs::perms::group_all | fs::perms::others_all)) !=
        fs::perms::none) {
        fs::permissions(folder, kOwnerOnly, fs::perm_options::replace);
    }
}

// The dev and beta folders lie inside the prod folder, so creating either one creates the prod
// folder as its parent.
fs::path installerFolder(const fs::path& dataFolder, std::string_view flavour)
{
    if (flavour == "prod") return dataFolder / "Tessaly";
    if (flavour == "dev") return dataFolder / "Tessaly" / "dev";
    return dataFolder / "Tessaly" / "beta";
}

fs::path storeFolder(const fs::path& dataFolder, std::string_view flavour)
{
    // The package of "dev" and of every name other than "prod" and "beta".
    std::string package = "Brevant.T-Tessaly_tessalypub001";
    if (flavour == "prod") package = "Brevant.Tessaly_tessalypub001";
    if (flavour == "beta") package = "Brevant.B-Tessaly_tessalypub001";
    return dataFolder / "Packages" / package / "LocalState";
}

std::mutex& cacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<std::string>& cachedFilesDir()
{
    static std::optional<std::string> path;
    return path;
}

}  // namespace

std::optional<std::string> AppDataFolder::getPath()
{
    // Relative values are invalid for XDG variables and are ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // An empty value fails the test on its first character and falls through to HOME.
    if (dataHome != nullptr && dataHome[0] == '/') return std::string(dataHome);
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return (fs::path(home) / ".local" / "share").string();
    return std::nullopt;
}

bool AppDataFolder::isStoreExecutablePath(std::string_view executablePath)
{
    // Both parts must occur. "Brevant.T-Tessaly_tessalypub001" and the "B-" package fail the first
    // test, so only the production package matches.
    return executablePath.find("Brevant.Tessaly_") != std::string_view::npos &&
           executablePath.find("_tessalypub001") != std::string_view::npos;
}

bool AppDataFolder::getIsStoreApp()
{
    // Qt needs the QCoreApplication object to give this path, and the static keeps the first
    // answer, so the first call must come after that object is created.
    static const bool isStoreApp =
        isStoreExecutablePath(QCoreApplication::applicationFilePath().toStdString());
    return isStoreApp;
}

std::string AppDataFolder::resolveFilesDir(const std::string& dataFolder, std::string_view flavour,
                                           bool isStoreApp)
{
    const fs::path store = storeFolder(dataFolder, flavour);
    if (isStoreApp) {
        createPrivateFolder(store);
        makePrivate(store);
        return store.string();
    }
    const fs::path installer = installerFolder(dataFolder, flavour);
    // An existing installer folder ends the search here, so the copy below runs only when the
    // folder is new.
    if (fs::exists(installer)) {
        makePrivate(installer);
        return installer.string();
    }
    createPrivateFolder(installer);
    // First start of an installer install: take over the files of an earlier store install.
    if (fs::is_directory(store)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(store)) {
            if (entry.is_regular_file()) {
                // copy_file raises when the target exists, which a newly created folder rules out.
                // Subfolders of the store folder are not copied.
                fs::copy_file(entry.path(), installer / entry.path().filename());
            }
        }
    }
    return installer.string();
}

std::optional<std::string> AppDataFolder::getFilesDirImplementation(std::string_view flavour)
{
    const std::optional<std::string> dataFolder = getPath();
    if (!dataFolder) return std::nullopt;
    return resolveFilesDir(*dataFolder, flavour, getIsStoreApp());
}

std::optional<std::string> AppDataFolder::getFilesDir(std::string_view flavour)
{
    {
        const std::lock_guard lock(cacheMutex());
        if (cachedFilesDir()) return cachedFilesDir();
    }
    std::optional<std::string> resolved = getFilesDirImplementation(flavour);
    const std::lock_guard lock(cacheMutex());
    if (resolved) cachedFilesDir() = resolved;
    return resolved;
}

void AppDataFolder::resetForTesting()
{
    const std::lock_guard lock(cacheMutex());
    cachedFilesDir().reset();
}

}  // namespace tessaly
