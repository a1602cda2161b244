/*
 * Resolves the app data folder once and does the blocking file work inside it: whole-file reads,
 * atomic replacement, listing, deletion by prefix and setting files aside. Paths start at getFile,
 * which adds the prefix; writeStringAtomically and setAside check that prefix and the folder again
 * before they touch a file. The two free write functions skip that check and serve files outside
 * the scheme. The resolved folder, its provider and the test hook are process-wide state behind
 * one mutex, which is held only to copy or set them.
 */
#include "platform/files/tessaly_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include <QDebug>

#include "core/date_time.h"
#include "core/huge_pages.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/files/app_data_folder.h"
#include "platform/files/file_descriptor.h"

namespace tessaly {
namespace fs = std::filesystem;

namespace {

// The mutex guards the three other members. An empty folder means not resolved yet, and an empty
// provider means the platform's default folder.
struct FolderState {
    std::mutex mutex;
    std::optional<fs::path> folder;
    TessalyFiles::FolderProvider provider;
    std::function<void(const fs::path&)> beforeRename;
};

FolderState& state()
{
    static FolderState folderState;
    return folderState;
}

// Returns a copy, so the caller holds no reference into the shared state after the mutex is
// released. The provider is copied and run without the mutex: std::mutex is not recursive, so a
// provider that called setFolderProvider would otherwise lock it twice.
fs::path folderPath()
{
    FolderState& s = state();
    {
        const std::lock_guard lock(s.mutex);
        if (s.folder) return *s.folder;
    }
    TessalyFiles::FolderProvider provider;
    {
        const std::lock_guard lock(s.mutex);
        provider = s.provider;
    }
    const std::optional<std::string> resolved =
        provider ? provider() : AppDataFolder::getFilesDir("prod");
    // Nothing is stored on failure, so the next call asks the provider again.
    if (!resolved || resolved->empty()) throw ReadFilesDirectoryException();
    qDebug().noquote() << "Files directory:" << QString::fromStdString(*resolved);
    const std::lock_guard lock(s.mutex);
    s.folder = fs::path(*resolved);
    return *s.folder;
}

[[noreturn]] void throwErrno(const char* what, const fs::path& file)
{
    // Reads errno, so this must directly follow the failed call, before another call can change
    // it.
    throwFileError(errno, what, file);
}

// The file must be a direct child of the folder with a prefixed name.
void requireInsideFolder(const fs::path& file)
{
    const std::string name = file.filename().string();
    // Compares the path as written, without asking the file system. With the folder "/data",
    // "/data/v6-a" passes, while "/data/sub/v6-a" and "/data/a" are refused.
    if (file.parent_path() != folderPath() || name.rfind(TessalyFiles::kPrefix, 0) != 0) {
        throw std::invalid_argument("Not a file of the app data folder");
    }
}

// A write may take fewer bytes than offered, so the loop drops what was taken and offers the rest:
// of 10 bytes with 4 written, 6 remain. A call interrupted by a signal is repeated.
void writeAll(int fd, std::string_view text, const fs::path& file)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throwErrno("Cannot write", file);
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

bool isPlainFile(const fs::directory_entry& entry)
{
    // symlink_status does not follow links, so a link to a regular file is not plain and is
    // neither deleted nor found by prefix.
    return entry.symlink_status().type() == fs::file_type::regular;
}

bool hasPrefixedName(const fs::directory_entry& entry, std::string_view prefix)
{
    const std::string name = entry.path().filename().string();
    // The length test comes first because compare throws when its start lies beyond the end of the
    // name. For the prefix "vault" a name needs at least 3 + 5 = 8 characters. An empty prefix
    // matches every name that starts with kPrefix.
    return name.size() >= TessalyFiles::kPrefix.size() + prefix.size() &&
           name.compare(0, TessalyFiles::kPrefix.size(), TessalyFiles::kPrefix) == 0 &&
           name.compare(TessalyFiles::kPrefix.size(), prefix.size(), prefix) == 0;
}

// Two decimal digits with a leading zero, so 7 gives "07". Valid for 0 to 99 only.
std::string two(int value)
{
    return std::string(1, static_cast<char>('0' + value / 10)) +
           static_cast<char>('0' + value % 10);
}

}  // namespace

fs::path TessalyFiles::getFile(std::string_view name)
{
    // Without a slash the name cannot lead out of the folder: even ".." becomes the ordinary name
    // "v6-..".
    if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
        throw std::invalid_argument("Invalid file name for the app data folder");
    }
    return folderPath() / (std::string(kPrefix) + std::string(name));
}

void TessalyFiles::writeStringAtomically(const fs::path& file, std::string_view text)
{
    requireInsideFolder(file);
    writeFileAtomically(file, text);
}

void writeFileAtomically(const fs::path& file, std::string_view text)
{
    // The temporary name is fixed for each target, so two writers of the same file must not run at
    // once; callers serialise them.
    const fs::path temporary = fs::path(file.string() + ".tmp");
    // A stale temporary file of an interrupted write is replaced, whatever its mode.
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) throwErrno("Cannot replace", temporary);
    // O_EXCL insists on a new file, so the mode given here applies rather than that of an older
    // file.
    Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (fd.get() < 0) throwErrno("Cannot create", temporary);
    writeAll(fd.get(), text, temporary);
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on incomplete content.
    if (::fsync(fd.get()) != 0) throwErrno("Cannot flush", temporary);
    if (fd.close() != 0) throwErrno("Cannot close", temporary);
    std::function<void(const fs::path&)> hook;
    {
        // The hook is copied under the mutex and run without it, so it may itself set another
        // hook.
        const std::lock_guard lock(state().mutex);
        hook = state().beforeRename;
    }
    if (hook) hook(file);
    if (::rename(temporary.c_str(), file.c_str()) != 0) throwErrno("Cannot replace", file);
    // The rename itself lives in the folder: flush it too.
    Fd folder(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A failure here is not raised, because the target already holds the new text.
    if (folder.get() >= 0) ::fsync(folder.get());
}

void writePrivateFileAtomically(const fs::path& file, std::string_view bytes)
{
    // mkostemp overwrites the six X in place, hence the mutable string. The temporary file lies
    // beside the target because rename cannot cross file systems.
    std::string temporary = file.string() + ".XXXXXX";
    // mkstemp creates the file 0600, never one that exists.
    Fd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) throwErrno("Cannot create", file);
    // Removes the temporary file on every exit by exception after its creation. It refers to the
    // path string, which is declared earlier and therefore outlives it.
    struct RemoveUnlessKept {
        const std::string& path;
        bool kept = false;
        ~RemoveUnlessKept()
        {
            if (!kept) ::unlink(path.c_str());
        }
    } cleanup{temporary};
    // Sets the mode explicitly, since the process's umask can take bits away when a file is
    // created.
    if (::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0) throwErrno("Cannot protect", file);
    writeAll(fd.get(), bytes, temporary);
    if (::fsync(fd.get()) != 0) throwErrno("Cannot flush", file);
    if (fd.close() != 0) throwErrno("Cannot close", file);
    if (::rename(temporary.c_str(), file.c_str()) != 0) throwErrno("Cannot replace", file);
    // After the rename the temporary name no longer exists, so there is nothing left to remove.
    cleanup.kept = true;
    // A bare file name has an empty parent path, which stands for the current directory.
    Fd folder(::open(file.parent_path().empty() ? "." : file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
}

std::optional<std::string> TessalyFiles::readString(const fs::path& file)
{
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        throwErrno("Cannot open", file);
    }
    // Read straight into a text of the file's size; a file that grows meanwhile is read to its end.
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throwErrno("Cannot read", file);
    std::string text;
    // The extra byte lets the end of the file show without growing the buffer: 100 bytes get room
    // for 101, the first read can fill 100, and the next finds one free byte and returns 0. A
    // reported size of 0 starts with 65536 bytes.
    resizeInHugePages(text, info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 65536);
    std::size_t size = 0;
    for (;;) {
        // A full buffer must grow before the next read, because a read of zero bytes returns 0 and
        // would look like the end of the file.
        if (size == text.size()) resizeInHugePages(text, text.size() * 2);
        const ssize_t count = ::read(fd.get(), text.data() + size, text.size() - size);
        if (count < 0) {
            if (errno == EINTR) continue;
            throwErrno("Cannot read", file);
        }
        if (count == 0) break;
        size += static_cast<std::size_t>(count);
    }
    text.resize(size);
    return text;
}

std::vector<fs::directory_entry> TessalyFiles::listDirectoryContent()
{
    // The entries are collected before anyone acts on them, so deleteAllFilesStartingWith does not
    // remove files while the directory is still being iterated.
    std::vector<fs::directory_entry> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folderPath())) {
        entries.push_back(entry);
    }
    return entries;
}

void TessalyFiles::deleteAllFilesStartingWith(std::string_view prefix)
{
    for (const fs::directory_entry& entry : listDirectoryContent()) {
        if (isPlainFile(entry) && hasPrefixedName(entry, prefix)) fs::remove(entry.path());
    }
}

bool TessalyFiles::hasFileStartingWith(std::string_view prefix)
{
    for (const fs::directory_entry& entry : listDirectoryContent()) {
        if (isPlainFile(entry) && hasPrefixedName(entry, prefix)) return true;
    }
    return false;
}

std::string TessalyFiles::setAside(const fs::path& file)
{
    requireInsideFolder(file);
    const DateTime::Fields now = DateTime::now().fields();
    const std::string stamp = std::to_string(now.year) + two(now.month) + two(now.day) + "-" +
                              two(now.hour) + two(now.minute) + two(now.second);
    const std::string base = file.filename().string() + ".damaged-" + stamp;
    std::string name = base;
    // rename would silently replace an existing file, so a taken name gets "-2", then "-3" and so
    // on. symlink_status makes a dangling link count as taken too.
    for (int attempt = 2; fs::exists(fs::symlink_status(file.parent_path() / name)); ++attempt) {
        name = base + "-" + std::to_string(attempt);
    }
    fs::rename(file, file.parent_path() / name);
    return name;
}

void TessalyFiles::setFolderProvider(FolderProvider provider)
{
    const std::lock_guard lock(state().mutex);
    state().provider = std::move(provider);
    // Paths handed out earlier no longer pass requireInsideFolder if the new provider gives
    // another folder.
    state().folder.reset();
}

void TessalyFiles::setBeforeRenameHookForTesting(std::function<void(const fs::path& file)> hook)
{
    const std::lock_guard lock(state().mutex);
    state().beforeRename = std::move(hook);
}

}  // namespace tessaly
