#include "app/shell/launch_link.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include "vaults/perso/secret_wipe.h"

namespace tessaly {

namespace {

// The read end of the pipe that holds the link, between the restart and its first line.
constexpr const char* kHandedOverLink = "TESSALY_LAUNCH_LINK_FD";

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != prefix[i]) return false;
    }
    return true;
}

std::string takeHandedOverLink()
{
    const char* fdText = std::getenv(kHandedOverLink);
    if (!fdText) return {};
    char* end = nullptr;
    const long fd = std::strtol(fdText, &end, 10);
    ::unsetenv(kHandedOverLink);
    if (end == nullptr || *end != '\0' || fd <= STDERR_FILENO || fd > 65535) return {};
    std::string link;
    char buffer[4096];
    for (;;) {
        const ssize_t read = ::read(static_cast<int>(fd), buffer, sizeof buffer);
        if (read > 0) {
            link.append(buffer, static_cast<std::size_t>(read));
        } else if (read == 0 || errno != EINTR) {
            break;
        }
    }
    sodium_memzero(buffer, sizeof buffer);
    ::close(static_cast<int>(fd));
    if (!isLaunchLink(link)) sodiumWipe(link);
    return link;
}

}  // namespace

bool isLaunchLink(std::string_view argument)
{
    return startsWithNoCase(argument, "tessaly:") || startsWithNoCase(argument, "otpauth:");
}

std::string takeLaunchLink(int& argc, char** argv)
{
    std::string link = takeHandedOverLink();
    for (int i = 1; i < argc; ++i) {
        if (!isLaunchLink(argv[i])) continue;
        if (link.empty()) link = argv[i];
        sodium_memzero(argv[i], std::strlen(argv[i]));
        for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        --i;
    }
    return link;
}

LaunchLinkHandOver::LaunchLinkHandOver(const std::string& link)
{
    if (link.empty()) return;
    m_ready = false;
    int ends[2];
    if (::pipe(ends) != 0) return;
    // Only the read end goes to the restarted program; the write end is closed once written.
    ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    const ssize_t written = ::write(ends[1], link.data(), link.size());
    ::close(ends[1]);
    if (written != static_cast<ssize_t>(link.size())) {
        ::close(ends[0]);
        return;
    }
    m_readEnd = ends[0];
    ::setenv(kHandedOverLink, std::to_string(m_readEnd).c_str(), 1);
    m_ready = true;
}

LaunchLinkHandOver::~LaunchLinkHandOver()
{
    // Not restarted; unless the pipe was already taken back (and closed) by takeLaunchLink.
    if (m_readEnd < 0 || std::getenv(kHandedOverLink) == nullptr) return;
    ::unsetenv(kHandedOverLink);
    ::close(m_readEnd);
}

}  // namespace tessaly
