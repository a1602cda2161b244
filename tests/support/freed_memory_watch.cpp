// This program's own operator new and delete: plain malloc and free, with a look at each block as
// it goes, counted while an AllocationCount lives, refused beyond an AllocationLimit and at the
// block an AllocationFailure names. The aligned forms stay the library's: they pair with each other.
#include "support/freed_memory_watch.h"
#include "support/allocation_count.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include <malloc.h>

namespace tessaly::testing {
namespace {

constexpr std::size_t kMaxNeedle = 256;
// Read inside operator delete, which must not allocate: a fixed buffer, set before watching.
char g_needle[kMaxNeedle];
std::size_t g_needleSize = 0;
std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_holding{0};

std::atomic<bool> g_counting{false};
std::atomic<std::size_t> g_countedBytes{0};
// Held beyond the start of the count: blocks of before that go meanwhile take it below zero.
std::atomic<long long> g_held{0};
std::atomic<long long> g_peakHeld{0};

// The largest block handed out while an AllocationLimit lives; 0 when none does.
std::atomic<std::size_t> g_largestBlock{0};

// While an AllocationFailure of this thread lives: the blocks it may still ask for before the one
// refused (0: none is), and whether that one was.
thread_local std::size_t t_blocksBeforeFailure = 0;
thread_local bool t_failed = false;

void* watchedAllocate(std::size_t size)
{
    const std::size_t largest = g_largestBlock.load(std::memory_order_relaxed);
    if (largest != 0 && size > largest) return nullptr;
    if (t_blocksBeforeFailure != 0 && --t_blocksBeforeFailure == 0) {
        t_failed = true;
        return nullptr;
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block && g_counting.load(std::memory_order_relaxed)) {
        const auto usable = static_cast<long long>(::malloc_usable_size(block));
        g_countedBytes.fetch_add(static_cast<std::size_t>(usable), std::memory_order_relaxed);
        const long long held = g_held.fetch_add(usable, std::memory_order_relaxed) + usable;
        long long peak = g_peakHeld.load(std::memory_order_relaxed);
        while (held > peak && !g_peakHeld.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
        }
    }
    return block;
}

void watchedRelease(void* block, std::size_t size) noexcept
{
    if (!block) return;
    if (g_counting.load(std::memory_order_relaxed)) {
        g_held.fetch_sub(static_cast<long long>(::malloc_usable_size(block)), std::memory_order_relaxed);
    }
    if (g_watching.load(std::memory_order_acquire) && size >= g_needleSize &&
        ::memmem(block, size, g_needle, g_needleSize)) {
        g_holding.fetch_add(1, std::memory_order_relaxed);
    }
    std::memset(block, 0, size);
    std::free(block);
}

void watchedRelease(void* block) noexcept
{
    if (block) watchedRelease(block, ::malloc_usable_size(block));
}

}  // namespace

FreedMemoryWatch::FreedMemoryWatch(std::string_view needle)
{
    if (needle.empty() || needle.size() > kMaxNeedle) throw std::invalid_argument("needle size");
    if (g_watching.load()) throw std::logic_error("one watch at a time");
    std::memcpy(g_needle, needle.data(), needle.size());
    g_needleSize = needle.size();
    g_holding.store(0);
    g_watching.store(true, std::memory_order_release);
}

FreedMemoryWatch::~FreedMemoryWatch()
{
    g_watching.store(false, std::memory_order_release);
}

std::size_t FreedMemoryWatch::blocksHoldingIt() const
{
    return g_holding.load();
}

AllocationCount::AllocationCount()
{
    if (g_counting.load()) throw std::logic_error("one allocation count at a time");
    g_countedBytes.store(0);
    g_held.store(0);
    g_peakHeld.store(0);
    g_counting.store(true);
}

AllocationCount::~AllocationCount()
{
    g_counting.store(false);
}

std::size_t AllocationCount::bytes() const
{
    return g_countedBytes.load();
}

std::size_t AllocationCount::peakBytes() const
{
    return static_cast<std::size_t>(std::max(0LL, g_peakHeld.load()));
}

long long AllocationCount::heldBytes() const
{
    return g_held.load();
}

AllocationLimit::AllocationLimit(std::size_t largest)
{
    if (largest == 0 || g_largestBlock.load() != 0) throw std::logic_error("one allocation limit at a time, above 0 bytes");
    g_largestBlock.store(largest);
}

AllocationLimit::~AllocationLimit()
{
    g_largestBlock.store(0);
}

AllocationFailure::AllocationFailure(std::size_t nth)
{
    if (nth == 0 || t_blocksBeforeFailure != 0) throw std::logic_error("one allocation failure at a time, from the first block");
    t_failed = false;
    t_blocksBeforeFailure = nth;
}

AllocationFailure::~AllocationFailure()
{
    t_blocksBeforeFailure = 0;
}

bool AllocationFailure::reached() const
{
    return t_failed;
}

}  // namespace tessaly::testing

void* operator new(std::size_t size)
{
    if (void* block = tessaly::testing::watchedAllocate(size)) return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return tessaly::testing::watchedAllocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return tessaly::testing::watchedAllocate(size);
}

void operator delete(void* block) noexcept { tessaly::testing::watchedRelease(block); }
void operator delete[](void* block) noexcept { tessaly::testing::watchedRelease(block); }
void operator delete(void* block, std::size_t size) noexcept { tessaly::testing::watchedRelease(block, size); }
void operator delete[](void* block, std::size_t size) noexcept { tessaly::testing::watchedRelease(block, size); }
void operator delete(void* block, const std::nothrow_t&) noexcept { tessaly::testing::watchedRelease(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { tessaly::testing::watchedRelease(block); }
