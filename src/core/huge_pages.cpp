#include "core/huge_pages.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>

#include <gnu/libc-version.h>
#include <malloc.h>
#include <sys/auxv.h>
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
// What glibc adds to each growth of the heap unless told otherwise.
constexpr std::size_t kDefaultTopPad = std::size_t{128} << 10;

// Set only across the restart: the user's GLIBC_TUNABLES after "=", or "-" where there was none.
constexpr const char* kRestartMark = "TESSALY_HUGE_PAGES_RESTART";
constexpr const char* kHugeBlocksTunable = "glibc.malloc.hugetlb=1";

// Whether this process is the restarted one: glibc then already gives huge pages to its heaps.
bool restartedWithHugePages = false;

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

// The user's own choice of huge pages, or of how the heap grows, which the advice would change.
bool environmentTunesMalloc()
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    const std::string_view named = tunables ? tunables : "";
    return named.find("glibc.malloc.hugetlb") != std::string_view::npos ||
           named.find("glibc.malloc.top_pad") != std::string_view::npos || std::getenv("MALLOC_TOP_PAD_");
}

// glibc.malloc.hugetlb came with glibc 2.35; an older glibc ignores it.
bool glibcKnowsHugeBlocksTunable()
{
    int major = 0;
    int minor = 0;
    return std::sscanf(::gnu_get_libc_version(), "%d.%d", &major, &minor) == 2 &&
           (major > 2 || (major == 2 && minor >= 35));
}

void restoreTunables(const std::string& mark)
{
    if (mark.starts_with('=')) {
        ::setenv("GLIBC_TUNABLES", mark.c_str() + 1, 1);
    } else {
        ::unsetenv("GLIBC_TUNABLES");
    }
    ::unsetenv(kRestartMark);
}

}  // namespace

void restartWithHugePagesForBigBlocks(char** argv) noexcept
{
    try {
        if (const char* mark = std::getenv(kRestartMark)) {
            const char* tunables = std::getenv("GLIBC_TUNABLES");
            if (tunables && std::string_view(tunables).ends_with(kHugeBlocksTunable)) {
                restoreTunables(mark);
                restartedWithHugePages = true;
                return;
            }
            // Not this program's own restart.
            ::unsetenv(kRestartMark);
        }
        // A loader's preloaded library (Valgrind's, heaptrack's) would not follow the exec.
        if (!kHeapIsGlibcs || ::getauxval(AT_SECURE) != 0 || std::getenv("LD_PRELOAD") || environmentTunesMalloc() ||
            !hugePagesOnlyWhenAsked() || !glibcKnowsHugeBlocksTunable()) {
            return;
        }
        const char* tunables = std::getenv("GLIBC_TUNABLES");
        const std::string mark = tunables ? "=" + std::string(tunables) : "-";
        const std::string restarted =
            tunables && *tunables ? std::string(tunables) + ":" + kHugeBlocksTunable : kHugeBlocksTunable;
        // By its own path rather than /proc/self/exe, which would rename the process "exe" for the
        // tools that find it by name.
        std::string program(4096, '\0');
        const ssize_t length = ::readlink("/proc/self/exe", program.data(), program.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= program.size()) return;
        program.resize(static_cast<std::size_t>(length));
        ::setenv(kRestartMark, mark.c_str(), 1);
        ::setenv("GLIBC_TUNABLES", restarted.c_str(), 1);
        ::execv(program.c_str(), argv);
        restoreTunables(mark);
    } catch (...) {
    }
}

void adviseHeapInHugePages() noexcept
{
#ifdef MADV_HUGEPAGE
    try {
        if (!kHeapIsGlibcs || restartedWithHugePages || environmentTunesMalloc() || !hugePagesOnlyWhenAsked()) return;
    } catch (...) {
        return;
    }
    // Blocks below twice a block come from the heap rather than a mapping of their own each, and
    // the heap is only given back to the system above what is advised: a trim would cut the
    // advised range, and what it grew by later would be in small pages again.
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(2 * kHeapBlock));
    ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kAdvisedHeap + 2 * kHeapBlock));
    // Grown in one step: each growth writes the header of the new free top on a fresh page, which
    // on a virtual machine can cost up to half a millisecond.
    ::mallopt(M_TOP_PAD, static_cast<int>(kAdvisedHeap));
    char* block = static_cast<char*>(std::malloc(kHeapBlock));
    ::mallopt(M_TOP_PAD, static_cast<int>(kDefaultTopPad));
    const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    const auto first = reinterpret_cast<std::uintptr_t>(block);
    // Advised only where the block lies in the heap's own range, the advised size above it: another
    // allocator, or a heap that could not grow, is left as it is.
    const bool inHeap = block && first + kHeapBlock <= end && end - first >= kAdvisedHeap &&
                        ::mallinfo2().arena >= kAdvisedHeap;
    if (inHeap) adviseHugePages(block, end - first);
    std::free(block);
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
