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
    // What is still held of what was handed out since the count began: below 0 when blocks held
    // before it went meanwhile.
    long long heldBytes() const;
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

// While it lives, the `nth` block asked of operator new by the thread that made it (counted from
// 1) is refused, as when memory runs out there: std::bad_alloc, or nothing from the nothrow form.
// The other blocks, and those of other threads, are handed out as usual. One at a time per thread.
class AllocationFailure {
public:
    explicit AllocationFailure(std::size_t nth);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;

    // Whether the thread asked for that many blocks, so that one was refused.
    bool reached() const;
};

// Runs `work` with the `nth` block this thread asks for refused: whether it asked for that many.
// Calling it with 1, 2, 3... until it answers false fails each block of `work` in turn.
template <class Work>
bool refusingBlock(std::size_t nth, Work&& work)
{
    const AllocationFailure failure(nth);
    work();
    return failure.reached();
}

}  // namespace tessaly::testing
