#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace tessaly {

// Asks the system to back the whole pages inside [data, data + size) with huge pages, when the
// block is big enough to hold one. A big block is usually a fresh mapping of the allocator's:
// faulted in one small page at a time, filling it costs more than the work done in it. A hint
// only: where there are no huge pages, it changes nothing.
void adviseHugePages(void* data, std::size_t size) noexcept;

// text.reserve(size), a new block of memory asked for in huge pages as above; nothing is touched.
void reserveInHugePages(std::string& text, std::size_t size);

// text.resize(size), a new block of memory asked for in huge pages as above before it is filled.
void resizeInHugePages(std::string& text, std::size_t size);

// Whether glibc's allocator serves this program's heap: a sanitizer built in brings its own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kHeapIsGlibcs = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
inline constexpr bool kHeapIsGlibcs = false;
#else
inline constexpr bool kHeapIsGlibcs = true;
#endif
#else
inline constexpr bool kHeapIsGlibcs = true;
#endif

// Asks for huge pages for the first quarter gigabyte the heap grows by from here: a vault of
// thousands of records is otherwise faulted into memory one small page at a time, which can take
// half of an unlock. The heap is grown once by that much (address space only: nothing is touched)
// and kept at least that large, so that the advised range is the one the allocator fills. Changes
// nothing where the system gives huge pages to all memory or to none, where the environment
// already decides (GLIBC_TUNABLES naming glibc.malloc.hugetlb or glibc.malloc.top_pad, or
// MALLOC_TOP_PAD_), where another allocator serves the heap (a sanitizer's, a memory checker's,
// one preloaded), or where restartWithHugePagesForBigBlocks restarted the program. To be called
// first thing in main.
void adviseHeapInHugePages() noexcept;

// Starts this program again, once and in the same process (exec), with glibc's allocator told to
// ask for huge pages for every block it maps and every heap of its threads (the tunable
// glibc.malloc.hugetlb=1, read only when a program starts): adviseHeapInHugePages reaches the main
// heap's first quarter gigabyte only, and a large import's big blocks and worker threads' heaps
// otherwise take most of its time faulting memory in one small page at a time. The restarted
// program finds the environment it was first given: the programs it starts inherit that. Returns
// without restarting where the advice would change nothing or the user decides (as for
// adviseHeapInHugePages), where the program is a privileged one or runs under a loader's preloaded
// library (a memory checker, a profiler), where glibc predates the tunable, or where the exec
// fails. To be called first thing in main, with main's own argv, before any thread starts.
void restartWithHugePagesForBigBlocks(char** argv) noexcept;

// Faults in, ready to be written, up to `bytes` of the free space at the top of this program's
// heap: what the allocator hands out next. Nothing there is read or written, so any thread may
// call it while others allocate: a thread that would otherwise wait can take the faults (each a
// page zeroed by the system) off one about to fill that memory. Changes nothing where another
// allocator serves the heap or the system cannot populate a range.
void prefaultHeapTop(std::size_t bytes) noexcept;

// The standard allocator, whose big blocks are advised as above.
template <class T>
struct HugePageAllocator {
    using value_type = T;

    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept  // NOLINT: rebinding
    {
    }

    T* allocate(std::size_t count)
    {
        T* data = std::allocator<T>().allocate(count);
        adviseHugePages(data, count * sizeof(T));
        return data;
    }
    void deallocate(T* data, std::size_t count) noexcept { std::allocator<T>().deallocate(data, count); }

    template <class U>
    friend bool operator==(const HugePageAllocator&, const HugePageAllocator<U>&) noexcept
    {
        return true;
    }
};

}  // namespace tessaly
