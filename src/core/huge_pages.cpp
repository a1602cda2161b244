#include "core/huge_pages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace tessaly {
namespace {

// Glibc maps blocks from 32 MiB at the most on their own; this holds at least one whole huge page.
constexpr std::size_t kHugePagesFrom = std::size_t{4} << 20;

// The heap is grown by blocks this size, which come from it once blocks of twice the size may (the
// most the allocator allows); a quarter gigabyte holds a vault of 100,000 credentials.
constexpr std::size_t kHeapBlock = std::size_t{16} << 20;
constexpr std::size_t kAdvisedHeap = 16 * kHeapBlock;

// A huge page on x86-64 and most 64-bit ARM systems, and a pause in nanoseconds.
constexpr std::uintptr_t kPrefaultStep = std::uintptr_t{2} << 20;
constexpr long kPauseBetweenSteps = 20'000;

// Huge pages given only to memory that asks for them: elsewhere advice changes nothing.
bool hugePagesOnlyWhenAsked()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    return std::getline(setting, line) && line.find("[madvise]") != std::string::npos;
}

// The user's own choice, or glibc's huge-page heap already asked for.
bool tunablesDecideHugePages()
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    return tunables && std::string_view(tunables).find("glibc.malloc.hugetlb") != std::string_view::npos;
}

}  // namespace

void adviseHeapInHugePages() noexcept
{
#ifdef MADV_HUGEPAGE
    try {
        if (!kHeapIsGlibcs || tunablesDecideHugePages() || !hugePagesOnlyWhenAsked()) return;
        // Blocks below twice a block come from the heap rather than a mapping of their own each, and
        // the heap is only given back to the system above what is advised: a trim would cut the
        // advised range, and what it grew by later would be in small pages again.
        ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(2 * kHeapBlock));
        ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kAdvisedHeap + 2 * kHeapBlock));
        std::vector<char*> blocks;
        blocks.reserve(kAdvisedHeap / kHeapBlock);
        for (std::size_t grown = 0; grown < kAdvisedHeap; grown += kHeapBlock) {
            blocks.push_back(static_cast<char*>(std::malloc(kHeapBlock)));
        }
        const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
        const auto first = reinterpret_cast<std::uintptr_t>(blocks.front());
        // Advised only where every block lies in the heap's own range, one after the other: another
        // allocator, or a heap that could not grow, is left as it is.
        bool inHeap = true;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const auto block = reinterpret_cast<std::uintptr_t>(blocks[i]);
            inHeap = inHeap && blocks[i] && block >= first && block + kHeapBlock <= end &&
                     (i == 0 || block > reinterpret_cast<std::uintptr_t>(blocks[i - 1]));
        }
        for (char* block : blocks) std::free(block);
        if (inHeap) adviseHugePages(blocks.front(), end - first);
    } catch (...) {
    }
#endif
}

void prefaultHeapTop([[maybe_unused]] std::size_t bytes) noexcept
{
#ifdef MADV_POPULATE_WRITE
    if (!kHeapIsGlibcs || bytes == 0) return;
    // The heap's free top is the main arena's top chunk, which ends at the program break.
    const struct mallinfo2 info = ::mallinfo2();
    const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    if (info.keepcost == 0 || info.keepcost > info.arena) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // From the first whole page of the top chunk: its header stays as the allocator wrote it.
    const std::uintptr_t first = (end - info.keepcost + page - 1) / page * page;
    const std::uintptr_t last = std::min<std::uintptr_t>(end, first + bytes) / page * page;
    // A populate holds the address space's lock, which a thread that maps or protects memory (a
    // key's guarded memory, a file's mapping) must wait out whole: one huge page at a time, with a
    // pause between, as the system hands the lock to a waiting thread only once it has waited for
    // milliseconds.
    for (std::uintptr_t from = first; from < last;) {
        const std::uintptr_t to = std::min(last, (from / kPrefaultStep + 1) * kPrefaultStep);
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
        from = to;
        if (from < last) {
            timespec pause{0, kPauseBetweenSteps};
            ::nanosleep(&pause, nullptr);
        }
    }
#endif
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
