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
