#pragma once

// The process's peak of resident memory over a stretch of work, above what it held when the
// stretch began (Linux: the high-water mark of /proc/self/status, reset through
// /proc/self/clear_refs).
#include <malloc.h>

#include <cstddef>
#include <fstream>
#include <string>

namespace tessaly::bench {

// A value of /proc/self/status, in bytes.
inline std::size_t statusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == key) {
            std::size_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
    }
    return 0;
}

class PeakMemory {
public:
    // The high-water mark starts again from what the process holds now. Each stretch starts from
    // memory the system has not given yet, whatever the stretches before it freed.
    void start()
    {
        ::malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        m_before = statusBytes("VmRSS:");
    }
    std::size_t sinceStart() const { return statusBytes("VmHWM:") - m_before; }

private:
    std::size_t m_before = 0;
};

}  // namespace tessaly::bench
