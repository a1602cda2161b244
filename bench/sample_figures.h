#pragma once

// What the benchmarks of fresh processes share: their figures' medians and ranges, the load they
// ran under and the programs they compare with.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::bench {

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// "median (min-max)", or "-" for no figure.
inline std::string summary(const std::vector<double>& values)
{
    if (values.empty()) return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.0f (%.0f-%.0f)", median(values), *std::min_element(values.begin(), values.end()),
                  *std::max_element(values.begin(), values.end()));
    return text;
}

inline double loadAverage()
{
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

// The program's path as the shell would find it.
inline std::optional<std::string> programInPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    const std::string paths = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= paths.size();) {
        const std::size_t end = std::min(paths.find(':', start), paths.size());
        const std::string candidate = paths.substr(start, end - start) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace tessaly::bench
