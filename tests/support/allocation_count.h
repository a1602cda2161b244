#pragma once

#include <cstddef>

namespace tessaly::testing {

// What operator new hands out, in this test program, while the count lives: the bytes in all
// (the work of what runs meanwhile, whatever it frees again) and the most held at once beyond
// what was held when the count began. One count at a time, on one thread's work. Defined with the
// program's own operator new and delete, in freed_memory_watch.cpp, which the program links.
class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    std::size_t bytes() const;
    std::size_t peakBytes() const;
};

// While it lives, operator new refuses (std::bad_alloc) any block larger than `largest` bytes, as
// when memory runs out, on every thread of this test program. One limit at a time.
class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t largest);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
};

}  // namespace tessaly::testing
