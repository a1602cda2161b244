#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace tessaly {

// An open file descriptor, closed with its owner.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }
    // Closes now, so that a failure is seen.
    int close() { return ::close(std::exchange(m_fd, -1)); }

private:
    int m_fd;
};

// A failed file operation, named by what was done and the file's name (never its folder).
[[noreturn]] inline void throwFileError(int code, const char* what, const std::filesystem::path& file)
{
    throw std::system_error(code, std::generic_category(), std::string(what) + " " + file.filename().string());
}

}  // namespace tessaly
