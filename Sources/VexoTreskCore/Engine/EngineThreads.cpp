/*
 * Works out how many processors this process may really use. It starts from the size of the CPU
 * affinity mask, or the hardware thread count when the mask cannot be read, and lowers that to the
 * tightest cgroup CPU quota found. cgroupQuota reads /proc/self/cgroup. For the unified hierarchy,
 * or a v1 hierarchy holding the cpu controller, it reads the quota files of the process's cgroup
 * and of each ancestor up to the hierarchy root. The quota is read once per process and cached,
 * and poolSize clamps the result for a caller's pool.
 */
#include "VexoTreskCore/Engine/EngineThreads.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace EngineThreads {

namespace {

// Reads until end of file or the first read error; a file that cannot be opened reads as empty
// text, which the parsers below treat as no limit.
std::string readSmallFile(const std::string& path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The whole trimmed text must be one integer: "100000" gives 100000, while "max", "12ab" or empty
// text give nothing.
std::optional<std::int64_t> integer(std::string_view text)
{
    text = trimmed(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<unsigned> wholeProcessors(std::int64_t quota, std::int64_t period)
{
    if (quota <= 0 || period <= 0) {
        return std::nullopt;
    }
    // Rounded up: quota 150000 over period 100000 gives 2, and 50000 over 100000 gives 1. A quota
    // of 0 or below, such as v1's -1, sets no limit.
    return static_cast<unsigned>(std::max<std::int64_t>(1, (quota + period - 1) / period));
}

void lower(std::optional<unsigned>& limit, std::optional<unsigned> other)
{
    // Keeps the smaller of two limits, where nothing means unlimited.
    if (other && (!limit || *other < *limit)) {
        limit = other;
    }
}

// The tightest quota of this process's cgroup and the cgroups above it. Read once: a quota seldom changes
// while a program runs, and reading it costs a handful of files.
std::optional<unsigned> cgroupQuota()
{
    std::optional<unsigned> limit;
    const std::string memberships = readSmallFile("/proc/self/cgroup");
    std::string_view rest = memberships;
    while (!rest.empty()) {
        const std::size_t lineEnd = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, lineEnd);
        rest.remove_prefix(std::min(lineEnd + 1, rest.size()));
        // "hierarchy:controllers:path"
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) {
            continue;
        }
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        std::string path(line.substr(second + 1));
        std::string base;
        bool unified = false;
        // "0::/path" with an empty controller list is the cgroup v2 line. A v1 line counts only
        // when its comma-separated controllers include exactly "cpu", as in "cpu,cpuacct", and its
        // folder is named after the whole list.
        if (line.substr(0, first) == "0" && controllers.empty()) {
            base = "/sys/fs/cgroup";
            unified = true;
        } else {
            bool hasCpu = false;
            std::string_view list = controllers;
            while (!list.empty()) {
                const std::size_t comma = std::min(list.find(','), list.size());
                hasCpu = hasCpu || list.substr(0, comma) == "cpu";
                list.remove_prefix(std::min(comma + 1, list.size()));
            }
            if (!hasCpu) {
                continue;
            }
            base = "/sys/fs/cgroup/" + std::string(controllers);
        }
        // A quota on any cgroup above this one binds it too.
        for (;;) {
            const std::string folder = base + (path == "/" ? std::string() : path);
            if (unified) {
                lower(limit, processorsOfCpuMax(readSmallFile(folder + "/cpu.max")));
            } else {
                lower(limit, processorsOfCfsQuota(readSmallFile(folder + "/cpu.cfs_quota_us"),
                                                  readSmallFile(folder + "/cpu.cfs_period_us")));
            }
            const std::size_t slash = path.find_last_of('/');
            if (path.empty() || path == "/" || slash == std::string::npos) {
                break;
            }
            // Climbs one level: "/a/b" becomes "/a", then "/" (slash at 0), whose folder is the
            // hierarchy root itself; after that is checked the loop stops.
            path.resize(slash == 0 ? 1 : slash);
        }
    }
    return limit;
}

} // namespace

std::optional<unsigned> processorsOfCpuMax(std::string_view cpuMax)
{
    cpuMax = trimmed(cpuMax);
    const std::size_t blank = cpuMax.find(' ');
    if (blank == std::string_view::npos) {
        return std::nullopt;
    }
    const auto quota = integer(cpuMax.substr(0, blank)); // "max" reads as no number: no limit
    const auto period = integer(cpuMax.substr(blank + 1));
    if (!quota || !period) {
        return std::nullopt;
    }
    return wholeProcessors(*quota, *period);
}

std::optional<unsigned> processorsOfCfsQuota(std::string_view quotaMicroseconds, std::string_view periodMicroseconds)
{
    const auto quota = integer(quotaMicroseconds);
    const auto period = integer(periodMicroseconds);
    if (!quota || !period) {
        return std::nullopt;
    }
    return wholeProcessors(*quota, *period);
}

unsigned usableProcessors()
{
    unsigned count = 0;
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (::sched_getaffinity(0, sizeof mask, &mask) == 0) {
        count = static_cast<unsigned>(CPU_COUNT(&mask));
    }
    if (count == 0) {
        count = std::max(1u, std::thread::hardware_concurrency());
    }
    // A function-local static, computed thread-safely by the first caller and kept for the life of
    // the process, while the affinity mask is read anew on each call.
    static const std::optional<unsigned> quota = cgroupQuota();
    if (quota) {
        count = std::min(count, *quota);
    }
    return std::max(1u, count);
}

unsigned poolSize(unsigned most, unsigned least)
{
    // The upper bound is raised to at least least, which keeps clamp's bounds in order: most 16
    // with 32 usable gives 16, and most 0 with least 4 gives 4.
    return std::clamp(usableProcessors(), std::max(1u, least), std::max({1u, least, most}));
}

} // namespace EngineThreads
