#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The only access to the app data folder. Every name given here is stored with the prefix
// "v6-"; every file handed back, written, listed or deleted lies directly inside the folder.
// The folder is resolved on first use and kept for the run. Safe to call from worker threads
// once the folder has been resolved on the event loop.
class TessalyFiles {
public:
    static constexpr std::string_view kPrefix = "v6-";

    // The file "v6-" + name in the folder (neither created nor opened). A name holding "/" or a
    // NUL character raises std::invalid_argument; a folder that cannot be resolved raises
    // ReadFilesDirectoryException.
    static std::filesystem::path getFile(std::string_view name);

    // Replaces the file's content as a whole: writes the text to the file's path + ".tmp",
    // flushes it to disk, renames it over the file and flushes the folder. A crash leaves the
    // old content or the new one, never a mix. Files are readable by the user only. A failure
    // leaves the target untouched and raises std::system_error.
    static void writeStringAtomically(const std::filesystem::path& file, std::string_view text);

    // The whole content of the file, or nothing when it does not exist; other failures raise
    // std::system_error.
    static std::optional<std::string> readString(const std::filesystem::path& file);

    // Every entry of the folder (files, folders, links; not recursive, links not followed), in
    // the order the file system gives them.
    static std::vector<std::filesystem::directory_entry> listDirectoryContent();

    // Deletes, one after the other, every plain file whose name starts with "v6-" + prefix; the
    // first failure stops and raises.
    static void deleteAllFilesStartingWith(std::string_view prefix);
    static bool hasFileStartingWith(std::string_view prefix);

    // Renames a file that could not be read back to its name + ".damaged-" + local date and time,
    // so that the next write cannot destroy what it still holds. Returns the new name.
    static std::string setAside(const std::filesystem::path& file);

    // Where the folder comes from: by default the platform's data folder for the flavour "prod".
    // Setting a provider, or an empty one to restore the default, forgets the resolved folder.
    using FolderProvider = std::function<std::optional<std::string>()>;
    static void setFolderProvider(FolderProvider provider);

    // Tests only: runs between the flushed temporary file (`file` + ".tmp") and its rename over
    // `file`, where a crash would strike; an exception thrown here stands for the crash.
    static void setBeforeRenameHookForTesting(std::function<void(const std::filesystem::path& file)> hook);
};

// What TessalyFiles::writeStringAtomically does, without its check of the name: for the files that
// lie in the data folder without the prefix (the biometric key store's protected values).
void writeFileAtomically(const std::filesystem::path& file, std::string_view text);
// Writes a file anywhere the user chose, readable and writable by the user only (0600) from its
// first byte, atomically: the text goes to a new temporary file of a unique name beside it, which
// then replaces the file, whose former mode is not kept. Nothing of another file is touched; on
// failure the temporary file is removed. Raises std::system_error naming the file.
void writePrivateFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace tessaly
