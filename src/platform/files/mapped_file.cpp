#include "platform/files/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/files/file_descriptor.h"
#include "platform/files/tessaly_files.h"

namespace tessaly {

std::optional<MappedFile> MappedFile::open(const std::filesystem::path& file)
{
    const Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        throwFileError(errno, "Cannot open", file);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throwFileError(errno, "Cannot read", file);
    if (!S_ISREG(info.st_mode)) throwFileError(EINVAL, "Cannot map", file);
    const auto size = static_cast<std::size_t>(info.st_size);
    // Every page at once: one call instead of a fault per page read. The mapping outlives the
    // descriptor.
    void* data = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0) : MAP_FAILED;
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
