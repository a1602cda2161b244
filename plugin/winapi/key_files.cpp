#include "plugin/winapi/key_files.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plugin/winapi/hresult_error.h"
#include "plugin/winapi/keyring_sealing.h"

namespace tessaly::winapi {
namespace fs = std::filesystem;

namespace {

// Creates the missing folders of the path: the parents as any other program would (the umask
// decides), the key folder itself the user's alone (0700), also when it existed before.
bool createMissingFolders(const fs::path& folder, mode_t mode)
{
    std::error_code error;
    if (fs::exists(folder, error)) return !error;
    const fs::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !createMissingFolders(parent, 0777)) return false;
    return ::mkdir(folder.c_str(), mode) == 0 || errno == EEXIST;
}

bool makePrivateFolder(const fs::path& folder)
{
    return createMissingFolders(folder, 0700) && ::chmod(folder.c_str(), 0700) == 0;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

fs::path PlatformKeyFolder()
{
    fs::path dataHome;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        dataHome = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        dataHome = fs::path(home) / ".local" / "share";
    } else {
        return {};
    }
    return dataHome / "Tessaly" / "platform-keys";
}

bool IsValidKeyName(std::string_view name)
{
    if (name.empty() || name.front() == '.' || name.size() > 200) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

namespace {

// Writes the bytes to a fresh temporary file beside the target, readable by the user only and
// flushed, then publishes it under the target's name: replacing what is there, or only when the
// name is free (link() fails on an existing name).
KeyFileWrite publish(const fs::path& file, std::span<const std::uint8_t> bytes, bool replace)
{
    std::random_device random;
    const fs::path temporary = file.parent_path() / ("." + file.filename().string() + "." + std::to_string(random()));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return KeyFileWrite::Failed;
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    KeyFileWrite outcome = KeyFileWrite::Failed;
    if (written && closed) {
        if (replace ? ::rename(temporary.c_str(), file.c_str()) == 0 : ::link(temporary.c_str(), file.c_str()) == 0)
            outcome = KeyFileWrite::Written;
        else if (!replace && errno == EEXIST)
            outcome = KeyFileWrite::AlreadyExists;
    }
    ::unlink(temporary.c_str());
    return outcome;
}

}  // namespace

std::optional<SecureBytes> ReadKeyFile(const fs::path& file)
{
    std::error_code error;
    if (!fs::exists(file, error)) {
        if (error) throw fs::filesystem_error("cannot read key file", file, error);
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) throw fs::filesystem_error("cannot read key file", file, std::make_error_code(std::errc::permission_denied));
    const SecureBytes stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::shared_ptr<KeyFileSealing> sealing = KeyFileSealings().Get();
    SecureBytes bytes = sealing->Open(stored);
    // A file from before the keyring is sealed now that it has been read whole; when the keyring
    // refuses, it stays as it is until the next read.
    if (sealing->SealsFiles() && !KeyFileSealing::IsSealed(stored)) {
        try {
            publish(file, sealing->Seal(bytes), true);
        } catch (const HResultError&) {
        }
    }
    return bytes;
}

KeyFileWrite WriteKeyFile(const fs::path& file, std::span<const std::uint8_t> bytes)
{
    if (file.empty() || !makePrivateFolder(file.parent_path())) return KeyFileWrite::Failed;
    return publish(file, KeyFileSealings().Get()->Seal(bytes), false);
}

bool RemoveKeyFile(const fs::path& file)
{
    std::error_code error;
    fs::remove(file, error);
    return !error;
}

}  // namespace tessaly::winapi
