#include <gtest/gtest.h>

#include <cstdio>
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

// The probe's report, started with `environment` (assignments for env, after clearing both
// variables the restart looks at).
std::string probeStartedWith(const std::string& environment)
{
    const std::string command = "env -u GLIBC_TUNABLES -u LD_PRELOAD " + environment + " " +
                                TESSALY_HUGE_PAGE_HEAP_PROBE + " 'an argument'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "no probe";
    std::string report;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) report += buffer;
    ::pclose(pipe);
    return report;
}

// Started again with the allocator's huge pages unless the environment already decides, another
// tool preloads itself or the system does not give huge pages only on request; the environment
// it then hands on is as it was.
TEST(HugePageHeap, TheProgramStartsAgainOnceWithTheHeapInHugePagesAndHandsOnItsEnvironment)
{
    const std::string mode = hugePageMode();
    // Where the system gives huge pages to all memory or to none, or a sanitizer's allocator serves
    // the heap, a restart would change nothing.
    const bool restarts = mode == "madvise" && tessaly::kHeapIsGlibcs;
    const struct {
        const char* name;
        std::string environment;
        std::string start;  // how the tunables it was started with begin (glibc may cut what it read)
        std::string now;    // those it hands on
        bool hugeHeap;
    } cases[] = {
        {"nothing set", "", restarts ? "glibc.malloc.hugetlb=1" : "(none)", "(unset)", restarts},
        {"other tunables", "GLIBC_TUNABLES=glibc.malloc.tcache_count=5", "glibc.malloc.tcache_count=5",
         "glibc.malloc.tcache_count=5", restarts},
        {"the user's own choice", "GLIBC_TUNABLES=glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0",
         "glibc.malloc.hugetlb=0", false},
        {"a preloaded tool", "LD_PRELOAD=libm.so.6", "(none)", "(unset)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A sanitizer's runtime refuses to start behind another preloaded library.
        if (!tessaly::kHeapIsGlibcs && c.environment.starts_with("LD_PRELOAD")) continue;
        const std::string report = probeStartedWith(c.environment);
        EXPECT_NE(report.find("start=" + c.start), std::string::npos) << report;
        EXPECT_NE(report.find("now=" + c.now + "\n"), std::string::npos) << report;
        EXPECT_NE(report.find("mark=gone\n"), std::string::npos) << report;
        EXPECT_NE(report.find("argument=an argument\n"), std::string::npos) << report;
        // Where huge pages are only given to memory that asks for them, the heap asks only when
        // restarted.
        if (mode == "madvise" && tessaly::kHeapIsGlibcs) {
            EXPECT_NE(report.find(c.hugeHeap ? "huge=yes\n" : "huge=no\n"), std::string::npos) << report;
        }
    }
}

}  // namespace
