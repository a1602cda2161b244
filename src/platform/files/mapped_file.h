#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// A file's bytes mapped read-only, as the system already holds them: a big file is neither
// copied nor faulted into fresh memory. The app replaces its files by renaming new ones over them,
// so a mapped file keeps the content it had when it was opened, whatever is written after. A file
// that cannot be mapped (its file system maps nothing, or it tells no size) is read instead.
class MappedFile {
public:
    // The regular file's mapping, or nothing when it does not exist; other failures, a file that
    // is not a regular file included, raise std::system_error.
    static std::optional<MappedFile> open(const std::filesystem::path& file);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::string_view text() const noexcept
    {
        return m_data ? std::string_view(static_cast<const char*>(m_data), m_size) : std::string_view(m_copy);
    }

private:
    MappedFile(const void* data, std::size_t size) noexcept : m_data(data), m_size(size) {}

    const void* m_data = nullptr;
    std::size_t m_size = 0;
    // The file's text read into memory, where it could not be mapped.
    std::string m_copy;
};

}  // namespace tessaly
