#include "core/huge_pages.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace tessaly {
namespace {

// Glibc maps blocks from 32 MiB at the most on their own; this holds at least one whole huge page.
constexpr std::size_t kHugePagesFrom = std::size_t{4} << 20;

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr std::string_view kHugePageHeap = "glibc.malloc.hugetlb=1";
// Set only between the restart and its return: the tunables as they were ("=" and their text), or
// "unset".
constexpr const char* kRestarted = "TESSALY_RESTARTED_WITH_HUGE_PAGE_HEAP";

// Huge pages given only to memory that asks for them: elsewhere the restart changes nothing.
bool hugePagesOnlyWhenAsked()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    return std::getline(setting, line) && line.find("[madvise]") != std::string::npos;
}

void restoreTunables(const char* before)
{
    if (std::string_view(before).starts_with('=')) {
        ::setenv(kTunables, before + 1, 1);
    } else {
        ::unsetenv(kTunables);
    }
    ::unsetenv(kRestarted);
}

}  // namespace

void restartWithHugePageHeap(char** argv) noexcept
{
    try {
        if (const char* before = std::getenv(kRestarted)) {
            restoreTunables(std::string(before).c_str());
            return;
        }
        const char* tunables = std::getenv(kTunables);
        const char* preloaded = std::getenv("LD_PRELOAD");
        if ((tunables && std::string_view(tunables).find("glibc.malloc.hugetlb") != std::string_view::npos) ||
            (preloaded && *preloaded) || !kHeapIsGlibcs || !hugePagesOnlyWhenAsked()) {
            return;
        }
        const std::string before = tunables ? "=" + std::string(tunables) : std::string("unset");
        const std::string wanted = tunables && *tunables ? std::string(tunables) + ":" + std::string(kHugePageHeap)
                                                         : std::string(kHugePageHeap);
        ::setenv(kRestarted, before.c_str(), 1);
        ::setenv(kTunables, wanted.c_str(), 1);
        ::execv("/proc/self/exe", argv);
        // Not restarted: this program goes on as it is.
        restoreTunables(before.c_str());
    } catch (...) {
    }
}

void adviseHugePages([[maybe_unused]] void* data, std::size_t size) noexcept
{
    if (size < kHugePagesFrom) return;
#ifdef MADV_HUGEPAGE
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Only whole pages of the block itself: the allocator's own bytes stay as they are.
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = (begin + size) / page * page;
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

void resizeInHugePages(std::string& text, std::size_t size)
{
    if (size > text.capacity()) {
        text.reserve(size);
        adviseHugePages(text.data(), text.capacity());
    }
    text.resize(size);
}

}  // namespace tessaly
