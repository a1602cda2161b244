#pragma once

#include <cstddef>
#include <string_view>

namespace tessaly::testing {

// Counts the blocks given back through operator delete, in this test program, that still hold a
// text: what a wiped buffer would no longer hold. Every block is zeroed as it goes, so that an old
// block reused later cannot show a text it held before the watch began. One watch at a time; a
// text built for it goes before the watch begins, or it counts itself.
class FreedMemoryWatch {
public:
    explicit FreedMemoryWatch(std::string_view needle);
    ~FreedMemoryWatch();
    FreedMemoryWatch(const FreedMemoryWatch&) = delete;
    FreedMemoryWatch& operator=(const FreedMemoryWatch&) = delete;

    std::size_t blocksHoldingIt() const;
};

}  // namespace tessaly::testing
