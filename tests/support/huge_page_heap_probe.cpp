// Reports how much of its heap lies in huge pages after adviseHeapInHugePages (unless started with
// "plain"): 32 MiB in small blocks filled, all freed, then filled again, as a vault is unlocked,
// locked and unlocked again. Started with "prefault" or "no-prefault", it reports instead the page
// faults taken while 12 MiB are filled in small blocks, with or without prefaultHeapTop first.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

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

int main(int argc, char** argv)
{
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
