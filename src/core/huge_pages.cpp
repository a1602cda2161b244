#include "core/huge_pages.h"

#include <cstdint>
#include <string>

#include <unistd.h>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace tessaly {
namespace {

// Glibc maps blocks from 32 MiB at the most on their own; this holds at least one whole huge page.
constexpr std::size_t kHugePagesFrom = std::size_t{4} << 20;

}  // namespace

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

void reserveInHugePages(std::string& text, std::size_t size)
{
    if (size <= text.capacity()) return;
    text.reserve(size);
    adviseHugePages(text.data(), text.capacity());
}

void resizeInHugePages(std::string& text, std::size_t size)
{
    reserveInHugePages(text, size);
    text.resize(size);
}

}  // namespace tessaly
