#pragma once
// Figures of this process from /proc, for the memory benches.
#include <charconv>
#include <cstdint>
#include <fstream>
#include <string>

namespace vexo::bench {

// A "Name:   value kB" field of /proc/self/status, or a "name: value" field of /proc/self/io; -1 when absent.
inline std::int64_t procField(const char* file, const std::string& name)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with(name + ":")) {
            const auto digits = line.find_first_of("0123456789");
            std::int64_t value = 0;
            if (digits != std::string::npos) {
                std::from_chars(line.data() + digits, line.data() + line.size(), value);
            }
            return value;
        }
    }
    return -1;
}

inline std::int64_t residentKiB() { return procField("/proc/self/status", "VmRSS"); }
inline std::int64_t bytesRead() { return procField("/proc/self/io", "rchar"); }

} // namespace vexo::bench
