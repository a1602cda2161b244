#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// Where the app keeps its data. The per-user application data folder is $XDG_DATA_HOME (default
// ~/.local/share); the app's folder inside it depends on the flavour and on the kind of install.
// Folders are created readable by the user only.
class AppDataFolder {
public:
    // The per-user application data folder, or nothing when neither XDG_DATA_HOME (absolute)
    // nor HOME is set.
    static std::optional<std::string> getPath();

    // Whether an executable at this path belongs to the production store package.
    static bool isStoreExecutablePath(std::string_view executablePath);
    // The test above on the running executable, computed once per run. Every install of this
    // platform is an installer install.
    static bool getIsStoreApp();

    // The app's folder for the flavour ("prod", "dev", "beta"; any other name uses the beta
    // installer folder), created when missing. The first start of an installer install copies
    // the files of an earlier store install. Nothing when the data folder is unknown; a failed
    // copy raises std::filesystem::filesystem_error.
    static std::optional<std::string> getFilesDirImplementation(std::string_view flavour);
    // The same for a given data folder and install kind.
    static std::string resolveFilesDir(const std::string& dataFolder, std::string_view flavour,
                                       bool isStoreApp);

    // The first answer of getFilesDirImplementation, kept for the run whatever flavour a later
    // caller names; a failure is not kept.
    static std::optional<std::string> getFilesDir(std::string_view flavour);
    // Tests only: forgets the folder kept by getFilesDir.
    static void resetForTesting();
};

}  // namespace tessaly
