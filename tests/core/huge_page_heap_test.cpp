#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/huge_pages.h"

namespace {

std::string hugePageMode()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(setting, line);
    const auto open = line.find('[');
    return open == std::string::npos ? "never" : line.substr(open + 1, line.find(']') - open - 1);
}

struct Report {
    long first = -1;  // KiB of huge pages once the heap was filled
    long again = -1;  // the same once it was emptied and filled again
};

// The probe's report, started with `environment` (assignments for env, after clearing the
// variables that decide) and `argument`.
Report probe(const std::string& environment, const std::string& argument = "")
{
    const std::string command = "env -u GLIBC_TUNABLES -u LD_PRELOAD " + environment + " " +
                                TESSALY_HUGE_PAGE_HEAP_PROBE + " " + argument;
    Report report;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return report;
    if (std::fscanf(pipe, "first=%ld\nagain=%ld", &report.first, &report.again) != 2) report = {};
    ::pclose(pipe);
    return report;
}

// Where the system gives huge pages only to memory that asks, the heap asks for them, and still
// has them once emptied and filled again (a vault locked and unlocked); the user's own tunables
// decide over it.
TEST(HugePageHeap, TheAdvisedHeapLiesInHugePagesAndStaysSoOnceEmptied)
{
    if (hugePageMode() != "madvise" || !tessaly::kHeapIsGlibcs) {
        GTEST_SKIP() << "huge pages are given to all memory or none here, or a sanitizer serves the heap";
    }
    // 32 MiB filled: most of it in huge pages where the heap asked.
    constexpr long kMostOfIt = 16 * 1024;
    const struct {
        const char* name;
        std::string environment;
        std::string argument;
        bool huge;
    } cases[] = {
        {"advised", "", "", true},
        {"other tunables", "GLIBC_TUNABLES=glibc.malloc.tcache_count=5", "", true},
        {"not advised", "", "plain", false},
        {"the user's own choice", "GLIBC_TUNABLES=glibc.malloc.hugetlb=0", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Report report = probe(c.environment, c.argument);
        ASSERT_GE(report.first, 0);
        if (c.huge) {
            EXPECT_GE(report.first, kMostOfIt);
            EXPECT_GE(report.again, kMostOfIt);
        } else {
            EXPECT_LT(report.first, kMostOfIt);
            EXPECT_LT(report.again, kMostOfIt);
        }
    }
}

// The page faults the probe reports (for filling 12 MiB of its heap's free top, or for advising its
// heap); -1 without report.
long probeFaults(const std::string& argument)
{
    const std::string command = "env -u GLIBC_TUNABLES -u LD_PRELOAD " + std::string(TESSALY_HUGE_PAGE_HEAP_PROBE) + " " + argument;
    long faults = -1;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return faults;
    if (std::fscanf(pipe, "faults=%ld", &faults) != 1) faults = -1;
    ::pclose(pipe);
    return faults;
}

// Memory made ready at the heap's free top is what the allocator hands out next: filling it then
// takes almost none of the faults it takes otherwise (thousands of small pages, or a few huge ones).
TEST(HugePageHeap, APrefaultedHeapTopIsFilledWithoutPageFaults)
{
    if (!tessaly::kHeapIsGlibcs) GTEST_SKIP() << "a sanitizer serves the heap";
    const long without = probeFaults("no-prefault");
    const long with = probeFaults("prefault");
    ASSERT_GE(without, 6);
    ASSERT_GE(with, 0);
    EXPECT_LT(with * 4, without) << "without " << without << ", with " << with;
}

// The advice grows the heap by address space alone, in one step: grown block by block, each
// growth wrote the header of a new free top, a fresh page each (23 faults in all). What is left is
// reading the system's setting.
TEST(HugePageHeap, AdvisingTheHeapTouchesAlmostNoMemory)
{
    if (hugePageMode() != "madvise" || !tessaly::kHeapIsGlibcs) {
        GTEST_SKIP() << "huge pages are given to all memory or none here, or a sanitizer serves the heap";
    }
    const long faults = probeFaults("advise-faults");
    ASSERT_GE(faults, 0);
    EXPECT_LT(faults, 16);
}

// Started again as the app starts, the probe's worker thread fills a big block of its own mapping in
// huge pages, which the advice of the main heap alone does not reach; it is the same process (its
// shell's, which exec'd it) under its own name, and what it leaves to the programs it starts is its
// own environment. The user's own choice of huge pages holds.
TEST(HugePageHeap, BigBlocksLieInHugePagesOnceTheProgramStartedAgainInTheSameProcess)
{
    if (hugePageMode() != "madvise" || !tessaly::kHeapIsGlibcs) {
        GTEST_SKIP() << "huge pages are given to all memory or none here, or a sanitizer serves the heap";
    }
    constexpr long kMostOfIt = 32 * 1024;  // of 64 MiB, in KiB
    const struct {
        const char* name;
        std::string environment;
        std::string tunablesLeft;
        bool huge;
    } cases[] = {
        {"no tunables", "", "(none)", true},
        {"other tunables", "GLIBC_TUNABLES=glibc.malloc.tcache_count=5", "glibc.malloc.tcache_count=5", true},
        {"the user's own choice", "GLIBC_TUNABLES=glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string command = "echo shell=$$; exec env -u GLIBC_TUNABLES -u LD_PRELOAD -u TESSALY_HUGE_PAGES_RESTART " +
                                    c.environment + " " + TESSALY_HUGE_PAGE_HEAP_PROBE + " restart";
        long shell = -1;
        long huge = -1;
        long pid = -2;
        char name[64] = {};
        char tunables[256] = {};
        char mark[16] = {};
        if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
            if (std::fscanf(pipe, "shell=%ld\nhuge=%ld\npid=%ld\nname=%63s\ntunables=%255s\nmark=%15s", &shell, &huge,
                            &pid, name, tunables, mark) != 6) {
                huge = -1;
            }
            ::pclose(pipe);
        }
        ASSERT_GE(huge, 0);
        EXPECT_EQ(pid, shell);
        // The system keeps the first 15 bytes of a program's name.
        EXPECT_EQ(std::string(name), std::filesystem::path(TESSALY_HUGE_PAGE_HEAP_PROBE).filename().string().substr(0, 15));
        EXPECT_EQ(std::string(tunables), c.tunablesLeft);
        EXPECT_EQ(std::string(mark), "gone");
        if (c.huge) {
            EXPECT_GE(huge, kMostOfIt);
        } else {
            EXPECT_LT(huge, kMostOfIt);
        }
    }
}

// A prefault goes a huge page at a time, so a thread that maps memory meanwhile (a key's guarded
// memory, a file's mapping) waits for one page at the most, not for all the prefault makes ready.
TEST(HugePageHeap, MappingMemoryDoesNotWaitForAWholePrefault)
{
    if (!tessaly::kHeapIsGlibcs) GTEST_SKIP() << "a sanitizer serves the heap";
    const std::string command = "env -u GLIBC_TUNABLES -u LD_PRELOAD " + std::string(TESSALY_HUGE_PAGE_HEAP_PROBE) +
                                " map-beside-prefault";
    int before = -1;
    int after = -1;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "before=%d\nafter=%d", &before, &after) != 2) before = after = -1;
        ::pclose(pipe);
    }
    ASSERT_GE(before, 0);
    ASSERT_GE(after, before);
    EXPECT_LT(after - before, 50) << "ready when the mapping began " << before << "%, when it was done " << after << "%";
}

}  // namespace
