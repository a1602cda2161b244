// Reports how much of its heap lies in huge pages after adviseHeapInHugePages (unless started with
// "plain"): 32 MiB in small blocks filled, all freed, then filled again, as a vault is unlocked,
// locked and unlocked again. Started with "prefault" or "no-prefault", it reports instead the page
// faults taken while 12 MiB are filled in small blocks, with or without prefaultHeapTop first.
// Started with "map-beside-prefault", it reports how much of 128 MiB a prefault had made ready
// when another thread began to map memory, and when that mapping was done; with "advise-faults",
// the page faults adviseHeapInHugePages takes. Started with "restart", it starts itself again as the
// app does and reports, from the program that runs then, how much of a 64 MiB block a worker thread
// filled lies in huge pages, its process and its name, and the environment it was left with.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include "core/huge_pages.h"

namespace {

long hugeKiB()
{
    std::ifstream file("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("AnonHugePages:", 0) == 0) return std::atol(line.c_str() + std::strlen("AnonHugePages:"));
    }
    return -1;
}

std::vector<char*> filledBlocks(std::size_t size = std::size_t{32} << 20)
{
    std::vector<char*> blocks;
    blocks.reserve(size / 1000 + 1);
    for (std::size_t filled = 0; filled < size; filled += 1000) {
        blocks.push_back(static_cast<char*>(std::malloc(1000)));
        std::memset(blocks.back(), 1, 1000);
    }
    return blocks;
}

}  // namespace

long minorFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The faults taken while the heap's free top is filled, its memory made ready first or not.
int reportFaults(bool prefaulted)
{
    // A free top of 64 MiB whatever the system's huge pages: the heap grows by that much at once.
    ::mallopt(M_TOP_PAD, 64 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 128 << 20);
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    void* volatile grown = std::malloc(std::size_t{1} << 20);  // kept: the pair is not elided
    std::free(grown);
    constexpr std::size_t kFilled = std::size_t{12} << 20;
    if (prefaulted) tessaly::prefaultHeapTop(kFilled + (std::size_t{1} << 20));
    const long before = minorFaults();
    const std::vector<char*> blocks = filledBlocks(kFilled);
    std::cout << "faults=" << minorFaults() - before << "\n";
    for (char* block : blocks) std::free(block);
    return 0;
}

// The share in percent of [first, first + size) that is in memory.
int residentPercent(std::uintptr_t first, std::size_t size, std::vector<unsigned char>& pages)
{
    if (::mincore(reinterpret_cast<void*>(first), size, pages.data()) != 0) return -1;
    const auto resident = std::count_if(pages.begin(), pages.end(), [](unsigned char page) { return page & 1; });
    return static_cast<int>(resident * 100 / static_cast<long>(pages.size()));
}

// A thread maps and unmaps a little memory while another prefaults the heap's free top.
int reportMappingBesidePrefault()
{
    constexpr std::size_t kPrefaulted = std::size_t{128} << 20;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages(kPrefaulted / page);
    ::mallopt(M_TOP_PAD, static_cast<int>(kPrefaulted + (std::size_t{4} << 20)));
    ::mallopt(M_TRIM_THRESHOLD, 512 << 20);
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    void* volatile grown = std::malloc(std::size_t{1} << 20);  // kept: the pair is not elided
    std::free(grown);
    // Where the prefault begins: the first whole page of the free top.
    const struct mallinfo2 info = ::mallinfo2();
    const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    const std::uintptr_t first = (end - info.keepcost + page - 1) / page * page;
    if (end < first + kPrefaulted) return 1;
    std::thread prefaulting([] { tessaly::prefaultHeapTop(kPrefaulted); });
    int before = 0;
    while ((before = residentPercent(first, kPrefaulted, pages)) == 0) std::this_thread::yield();
    void* mapped = ::mmap(nullptr, 1 << 16, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped != MAP_FAILED) ::munmap(mapped, 1 << 16);
    const int after = residentPercent(first, kPrefaulted, pages);
    prefaulting.join();
    std::cout << "before=" << before << "\nafter=" << after << "\n";
    return 0;
}

// A worker thread's big block: a mapping of its own, outside the heap adviseHeapInHugePages advises.
int reportRestart(char** argv)
{
    tessaly::restartWithHugePagesForBigBlocks(argv);
    tessaly::adviseHeapInHugePages();
    constexpr std::size_t kBlock = std::size_t{64} << 20;
    long huge = -1;
    std::thread filling([&huge] {
        char* block = static_cast<char*>(std::malloc(kBlock));
        std::memset(block, 1, kBlock);
        asm volatile("" : : "r"(block) : "memory");  // the filling is kept: the block is freed unread
        huge = hugeKiB();
        std::free(block);
    });
    filling.join();
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::string name;
    std::getline(std::ifstream("/proc/self/comm"), name);
    std::cout << "huge=" << huge << "\npid=" << ::getpid() << "\nname=" << name
              << "\ntunables=" << (tunables ? tunables : "(none)")
              << "\nmark=" << (std::getenv("TESSALY_HUGE_PAGES_RESTART") ? "set" : "gone") << "\n";
    return 0;
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "restart") return reportRestart(argv);
    if (argc > 1 && std::string(argv[1]) == "map-beside-prefault") return reportMappingBesidePrefault();
    if (argc > 1 && std::string(argv[1]) == "advise-faults") {
        const long before = minorFaults();
        tessaly::adviseHeapInHugePages();
        std::cout << "faults=" << minorFaults() - before << "\n";
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "prefault") return reportFaults(true);
    if (argc > 1 && std::string(argv[1]) == "no-prefault") return reportFaults(false);
    if (argc < 2 || std::string(argv[1]) != "plain") tessaly::adviseHeapInHugePages();
    std::vector<char*> blocks = filledBlocks();
    const long first = hugeKiB();
    for (char* block : blocks) std::free(block);
    blocks = filledBlocks();
    const long again = hugeKiB();
    std::cout << "first=" << first << "\nagain=" << again << "\n";
    for (char* block : blocks) std::free(block);
}
