#include "platform/files/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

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
    if (size == 0) {
        ::close(fd);
        return MappedFile(nullptr, 0);
    }
    // Every page at once: one call instead of a fault per page read.
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    const int code = errno;
    // The mapping outlives the descriptor.
    ::close(fd);
    if (data == MAP_FAILED) throwFileError(code, "Cannot map", file);
    return MappedFile(data, size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        MappedFile old(std::move(*this));
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

MappedFile::~MappedFile()
{
    if (m_data) ::munmap(const_cast<void*>(m_data), m_size);
}

}  // namespace tessaly
