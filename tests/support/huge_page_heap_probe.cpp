// Reports how much of its heap lies in huge pages after adviseHeapInHugePages (unless started with
// "plain"): 32 MiB in small blocks filled, all freed, then filled again, as a vault is unlocked,
// locked and unlocked again.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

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

std::vector<char*> filledBlocks()
{
    std::vector<char*> blocks;
    for (std::size_t filled = 0; filled < (std::size_t{32} << 20); filled += 1000) {
        blocks.push_back(static_cast<char*>(std::malloc(1000)));
        std::memset(blocks.back(), 1, 1000);
    }
    return blocks;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::string(argv[1]) != "plain") tessaly::adviseHeapInHugePages();
    std::vector<char*> blocks = filledBlocks();
    const long first = hugeKiB();
    for (char* block : blocks) std::free(block);
    blocks = filledBlocks();
    const long again = hugeKiB();
    std::cout << "first=" << first << "\nagain=" << again << "\n";
    for (char* block : blocks) std::free(block);
}
