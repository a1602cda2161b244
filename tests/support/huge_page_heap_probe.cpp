// Tells how it was started once restartWithHugePageHeap has run: the tunables of the environment
// it was started with, those it now holds, whether the restart's mark is left, and how much of a
// block of 64 MiB, filled, lies in huge pages.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "core/huge_pages.h"

namespace {

std::string startTunables()
{
    std::ifstream file("/proc/self/environ", std::ios::binary);
    const std::string name = "GLIBC_TUNABLES=";
    std::string entry;
    while (std::getline(file, entry, '\0')) {
        if (entry.rfind(name, 0) == 0) return entry.substr(name.size());
    }
    return "(none)";
}

long hugeKiB()
{
    std::ifstream file("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("AnonHugePages:", 0) == 0) return std::atol(line.c_str() + std::strlen("AnonHugePages:"));
    }
    return -1;
}

}  // namespace

int main(int, char** argv)
{
    tessaly::restartWithHugePageHeap(argv);
    const std::size_t size = std::size_t{64} << 20;
    auto* block = static_cast<char*>(std::malloc(size));
    std::memset(block, 1, size);
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::cout << "start=" << startTunables() << "\n"
              << "now=" << (tunables ? tunables : "(unset)") << "\n"
              << "mark=" << (std::getenv("TESSALY_RESTARTED_WITH_HUGE_PAGE_HEAP") ? "left" : "gone") << "\n"
              << "huge=" << (hugeKiB() > 0 ? "yes" : "no") << "\n"
              << "argument=" << (argv[1] ? argv[1] : "") << "\n";
    std::free(block);
}
