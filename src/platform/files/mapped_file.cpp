#include "platform/files/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "platform/files/tessaly_files.h"

namespace tessaly {
namespace {

[[noreturn]] void throwFileError(int code, const char* what, const std::filesystem::path& file)
{
    throw std::system_error(code, std::generic_category(), std::string(what) + " " + file.filename().string());
}

}  // namespace

std::optional<MappedFile> MappedFile::open(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        throwFileError(errno, "Cannot open", file);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        throwFileError(code, "Cannot read", file);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throwFileError(EINVAL, "Cannot map", file);
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    // Every page at once: one call instead of a fault per page read.
    void* data = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0) : MAP_FAILED;
    // The mapping outlives the descriptor.
    ::close(fd);
    if (data != MAP_FAILED) return MappedFile(data, size);
    // A file system that maps nothing, or a file that tells no size: read as it always could be.
    MappedFile read(nullptr, 0);
    std::optional<std::string> text = TessalyFiles::readString(file);
    if (!text) return std::nullopt;
    read.m_copy = std::move(*text);
    return read;
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_copy(std::exchange(other.m_copy, {}))
{
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        MappedFile old(std::move(*this));
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_copy = std::exchange(other.m_copy, {});
    }
    return *this;
}

MappedFile::~MappedFile()
{
    if (m_data) ::munmap(const_cast<void*>(m_data), m_size);
}

}  // namespace tessaly
