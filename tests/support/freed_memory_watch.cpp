// This program's own operator new and delete: plain malloc and free, with a look at each block as
// it goes. The aligned forms stay the library's: they pair with each other.
#include "support/freed_memory_watch.h"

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

void* watchedAllocate(std::size_t size)
{
    return std::malloc(size == 0 ? 1 : size);
}

void watchedRelease(void* block, std::size_t size) noexcept
{
    if (!block) return;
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
